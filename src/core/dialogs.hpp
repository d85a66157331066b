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
  // The same dialogs shown over the window `parent` (a GUI path) while it exists. By default they are
  // these very dialogs (this object must outlive the result); the Tk dialogs give them that owner.
  virtual std::unique_ptr<Dialogs> over(const std::string& parent);
};

// Records every dialog shown and answers from a script (yes/no: default false; prompt: default cancel).
class RecordingDialogs : public Dialogs {
 public:
  enum class Kind { error, info, yes_no, prompt };
  struct Shown {
    Kind kind;
    std::string title;
    std::string message;
  };

  void show_error(const std::string& title, const std::string& message) override;
  void show_info(const std::string& title, const std::string& message) override;
  bool ask_yes_no(const std::string& title, const std::string& message) override;
  std::optional<std::string> ask_string(const std::string& title, const std::string& prompt,
                                        const std::string& initial = {}) override;

  void script_yes_no(bool answer);
  void script_prompt(std::optional<std::string> answer);

  std::vector<Shown> shown() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Shown> shown_;
  std::deque<bool> yes_no_answers_;
  std::deque<std::optional<std::string>> prompt_answers_;
};

}  // namespace kr::core
