/*
 * Holds the default for dialogs over a window, a wrapper that passes calls back to the original
 * object, and the recording dialogs used in tests. Those note a dialog first and then take the
 * next scripted answer from the front of a queue, one queue for yes/no and one for prompts. A
 * single mutex guards the record and both queues.
 */
#include "core/dialogs.hpp"

#include <utility>

namespace kr::core {

namespace {

// Hands every dialog on to another object.
class ForwardedDialogs : public Dialogs {
 public:
  explicit ForwardedDialogs(Dialogs& to) : to_(to) {}
  void show_error(const std::string& title, const std::string& message) override {
    to_.show_error(title, message);
  }
  void show_info(const std::string& title, const std::string& message) override {
    to_.show_info(title, message);
  }
  bool ask_yes_no(const std::string& title, const std::string& message) override {
    return to_.ask_yes_no(title, message);
  }
  std::optional<std::string> ask_string(const std::string& title, const std::string& prompt,
                                        const std::string& initial) override {
    return to_.ask_string(title, prompt, initial);
  }
  // Asks the target rather than wrapping this wrapper, so the target's own override decides and no
  // chain of forwarders builds up.
  std::unique_ptr<Dialogs> over(const std::string& parent) override { return to_.over(parent); }

 private:
  // Not owned: the target must outlive this object.
  Dialogs& to_;
};

}  // namespace

std::unique_ptr<Dialogs> Dialogs::over(const std::string&) {
  return std::make_unique<ForwardedDialogs>(*this);
}

void RecordingDialogs::show_error(const std::string& title, const std::string& message) {
  std::lock_guard lock(mutex_);
  shown_.push_back({Kind::error, title, message});
}

void RecordingDialogs::show_info(const std::string& title, const std::string& message) {
  std::lock_guard lock(mutex_);
  shown_.push_back({Kind::info, title, message});
}

bool RecordingDialogs::ask_yes_no(const std::string& title, const std::string& message) {
  std::lock_guard lock(mutex_);
  shown_.push_back({Kind::yes_no, title, message});
  // With no answer left the dialog is still on record and counts as answered "no".
  if (yes_no_answers_.empty()) return false;
  bool answer = yes_no_answers_.front();
  yes_no_answers_.pop_front();
  return answer;
}

std::optional<std::string> RecordingDialogs::ask_string(const std::string& title, const std::string& prompt,
                                                        const std::string& /*initial*/) {
  std::lock_guard lock(mutex_);
  shown_.push_back({Kind::prompt, title, prompt});
  if (prompt_answers_.empty()) return std::nullopt;
  // The queued entry may itself be empty, which scripts a cancel at a chosen point; running out of
  // answers also cancels.
  auto answer = std::move(prompt_answers_.front());
  prompt_answers_.pop_front();
  return answer;
}

void RecordingDialogs::script_yes_no(bool answer) {
  std::lock_guard lock(mutex_);
  yes_no_answers_.push_back(answer);
}

void RecordingDialogs::script_prompt(std::optional<std::string> answer) {
  std::lock_guard lock(mutex_);
  prompt_answers_.push_back(std::move(answer));
}

std::vector<RecordingDialogs::Shown> RecordingDialogs::shown() const {
  // The copy is made under the lock, so the caller can read it while other threads go on
  // recording.
  std::lock_guard lock(mutex_);
  return shown_;
}

// Forgets the dialogs shown so far; answers still scripted stay queued.
void RecordingDialogs::clear() {
  std::lock_guard lock(mutex_);
  shown_.clear();
}

}  // namespace kr::core
