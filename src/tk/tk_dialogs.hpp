// The program's modal dialogs on real Tk: error, information and yes/no boxes through tk_messageBox, and a
// one-line text prompt of our own (a small modal window with a label, an entry, "OK" and "Отмена").
// Every text travels as its own Tcl word, so titles and messages show literally.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/dialogs.hpp"
#include "tk/tk.hpp"

namespace kr::tk {

class TkDialogs : public core::Dialogs {
 public:
  // The prompt window is `<PROMPT_PREFIX><n>` (".kr_prompt1", ...) with the parts below.
  static constexpr std::string_view PROMPT_PREFIX = ".kr_prompt";
  static constexpr std::string_view PROMPT_LABEL = ".prompt";
  static constexpr std::string_view PROMPT_ENTRY = ".entry";
  static constexpr std::string_view PROMPT_OK = ".buttons.ok";
  static constexpr std::string_view PROMPT_CANCEL = ".buttons.cancel";

  // Dialogs belong to the window `parent`; when it no longer exists, to ".". Tk's own dialogs speak
  // Russian from here on, whatever the process locale ("Да"/"Нет", "ОК").
  explicit TkDialogs(Tk& tk, std::string parent = ".");

  void set_parent(std::string parent) { parent_ = std::move(parent); }
  const std::string& parent() const noexcept { return parent_; }

  void show_error(const std::string& title, const std::string& message) override;
  void show_info(const std::string& title, const std::string& message) override;
  bool ask_yes_no(const std::string& title, const std::string& message) override;
  // Waits in a nested event loop until OK (the entry's text), "Отмена", Escape or closing (no value).
  std::optional<std::string> ask_string(const std::string& title, const std::string& prompt,
                                        const std::string& initial = {}) override;
  // Dialogs whose parent is `window` (the main window once that is gone).
  std::unique_ptr<core::Dialogs> owned_by(const std::string& window) override;

 private:
  std::string owner() const;
  std::string message_box(const char* icon, const char* type, const std::string& title,
                          const std::string& message);

  Tk& tk_;
  std::string parent_;
};

}  // namespace kr::tk
