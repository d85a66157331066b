// The trade journal window: the form for a purchase (and its sale), the table of entries, the summary line
// and the three buttons. It holds its own list, read from the file when it opens and written whole at every
// change; the main window keeps one and raises it when the button is pressed again, so no second window
// ever writes an older list over this one's changes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/dialogs.hpp"
#include "core/json.hpp"
#include "core/user_file.hpp"
#include "tk/scope.hpp"
#include "tk/tk.hpp"

namespace kr::journal {

struct JournalSetup {
  std::filesystem::path file;           // TRADE_JOURNAL_FILE
  std::function<std::string()> today;   // the local date "dd.mm.yyyy"; local_date_text when empty
  std::function<std::string()> new_id;  // a random uuid4 hex; platform::random_uuid4_hex when empty
};

class JournalWindow {
 public:
  // Builds the window at paths::top (which must not exist), reads the file and fills the table.
  // `main_dialogs`: the main window's (the save error box); the window's own boxes belong to it.
  JournalWindow(tk::Tk& gui, core::Dialogs& main_dialogs, JournalSetup setup);
  JournalWindow(const JournalWindow&) = delete;
  JournalWindow& operator=(const JournalWindow&) = delete;

  // False once the user has closed the window.
  bool is_open() const;
  // Brings the open window to the front and gives it the focus.
  void raise();

  void refresh();
  // The index in rows() of the selected table row, or no value.
  std::optional<std::size_t> selected_row() const;
  void add();
  void set_sale();
  void remove();

  const std::vector<core::Json>& rows() const { return rows_; }

 private:
  std::string make_toplevel();
  void build();
  void save();

  tk::Tk& gui_;
  core::Dialogs& main_dialogs_;
  JournalSetup setup_;
  core::UserFile file_{setup_.file};  // TRADE_JOURNAL_FILE; held (never written) once its read has failed
  std::string top_;
  std::unique_ptr<core::Dialogs> dialogs_;  // owned by this window
  std::vector<core::Json> rows_;
  std::vector<std::size_t> row_index_;  // table row "e<n>" -> index in rows_
  tk::Scope scope_;                     // after what its callbacks use
};

}  // namespace kr::journal
