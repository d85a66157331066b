// The modal dialogs the program shows (error, information, yes/no, text prompt), behind one interface so
// that logic can be tested without a display. The Tk implementation lives in src/tk; tests use
// RecordingDialogs with scripted answers.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kr::core {

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual void show_error(const std::string& title, const std::string& message) = 0;
  virtual void show_info(const std::string& title, const std::string& message) = 0;
  // True for "yes".
  virtual bool ask_yes_no(const std::string& title, const std::string& message) = 0;
  // The entered text, or no value when cancelled.
  virtual std::optional<std::string> ask_string(const std::string& title, const std::string& prompt,
                                                const std::string& initial = {}) = 0;
  // The same dialogs owned by the window `window` (a Tk path) rather than by the main window. Keep the
  // result no longer than this object. By default the owner is ignored.
  virtual std::unique_ptr<Dialogs> owned_by(const std::string& window);
};

// Records every dialog shown and answers from a script (yes/no: default false; prompt: default cancel).
class RecordingDialogs : public Dialogs {
 public:
  enum class Kind { error, info, yes_no, prompt };
  struct Shown {
    Kind kind;
    std::string title;
    std::string message;
    std::string owner;    // empty for the main window; else the window given to owned_by
    std::string initial;  // a prompt's initial text
  };

  void show_error(const std::string& title, const std::string& message) override;
  void show_info(const std::string& title, const std::string& message) override;
  bool ask_yes_no(const std::string& title, const std::string& message) override;
  std::optional<std::string> ask_string(const std::string& title, const std::string& prompt,
                                        const std::string& initial = {}) override;

  // Records the owner with every dialog shown through the result.
  std::unique_ptr<Dialogs> owned_by(const std::string& window) override;

  void script_yes_no(bool answer);
  void script_prompt(std::optional<std::string> answer);

  std::vector<Shown> shown() const;
  void clear();

 private:
  friend class OwnedRecordingDialogs;
  void record(Kind kind, const std::string& title, const std::string& message, const std::string& owner,
              const std::string& initial = {});
  std::optional<std::string> next_prompt();
  bool next_yes_no();
  mutable std::mutex mutex_;
  std::vector<Shown> shown_;
  std::deque<bool> yes_no_answers_;
  std::deque<std::optional<std::string>> prompt_answers_;
};

}  // namespace kr::core
