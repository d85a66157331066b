#include "core/dialogs.hpp"

#include <utility>

namespace kr::core {

namespace {

// Dialogs that go to another object unchanged.
class ForwardingDialogs : public Dialogs {
 public:
  explicit ForwardingDialogs(Dialogs& base) : base_(base) {}
  void show_error(const std::string& title, const std::string& message) override {
    base_.show_error(title, message);
  }
  void show_info(const std::string& title, const std::string& message) override {
    base_.show_info(title, message);
  }
  bool ask_yes_no(const std::string& title, const std::string& message) override {
    return base_.ask_yes_no(title, message);
  }
  std::optional<std::string> ask_string(const std::string& title, const std::string& prompt,
                                        const std::string& initial) override {
    return base_.ask_string(title, prompt, initial);
  }

 private:
  Dialogs& base_;
};

}  // namespace

std::unique_ptr<Dialogs> Dialogs::owned_by(const std::string& /*window*/) {
  return std::make_unique<ForwardingDialogs>(*this);
}

class OwnedRecordingDialogs : public Dialogs {
 public:
  OwnedRecordingDialogs(RecordingDialogs& base, std::string owner) : base_(base), owner_(std::move(owner)) {}
  void show_error(const std::string& title, const std::string& message) override {
    base_.record(RecordingDialogs::Kind::error, title, message, owner_);
  }
  void show_info(const std::string& title, const std::string& message) override {
    base_.record(RecordingDialogs::Kind::info, title, message, owner_);
  }
  bool ask_yes_no(const std::string& title, const std::string& message) override {
    base_.record(RecordingDialogs::Kind::yes_no, title, message, owner_);
    return base_.next_yes_no();
  }
  std::optional<std::string> ask_string(const std::string& title, const std::string& prompt,
                                        const std::string& initial) override {
    base_.record(RecordingDialogs::Kind::prompt, title, prompt, owner_, initial);
    return base_.next_prompt();
  }
  std::unique_ptr<Dialogs> owned_by(const std::string& window) override { return base_.owned_by(window); }

 private:
  RecordingDialogs& base_;
  std::string owner_;
};

void RecordingDialogs::record(Kind kind, const std::string& title, const std::string& message,
                              const std::string& owner, const std::string& initial) {
  std::lock_guard lock(mutex_);
  shown_.push_back({kind, title, message, owner, initial});
}

bool RecordingDialogs::next_yes_no() {
  std::lock_guard lock(mutex_);
  if (yes_no_answers_.empty()) return false;
  bool answer = yes_no_answers_.front();
  yes_no_answers_.pop_front();
  return answer;
}

std::optional<std::string> RecordingDialogs::next_prompt() {
  std::lock_guard lock(mutex_);
  if (prompt_answers_.empty()) return std::nullopt;
  auto answer = std::move(prompt_answers_.front());
  prompt_answers_.pop_front();
  return answer;
}

void RecordingDialogs::show_error(const std::string& title, const std::string& message) {
  record(Kind::error, title, message, {});
}

void RecordingDialogs::show_info(const std::string& title, const std::string& message) {
  record(Kind::info, title, message, {});
}

bool RecordingDialogs::ask_yes_no(const std::string& title, const std::string& message) {
  record(Kind::yes_no, title, message, {});
  return next_yes_no();
}

std::optional<std::string> RecordingDialogs::ask_string(const std::string& title, const std::string& prompt,
                                                        const std::string& initial) {
  record(Kind::prompt, title, prompt, {}, initial);
  return next_prompt();
}

std::unique_ptr<Dialogs> RecordingDialogs::owned_by(const std::string& window) {
  return std::make_unique<OwnedRecordingDialogs>(*this, window);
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
  std::lock_guard lock(mutex_);
  return shown_;
}

// Forgets the dialogs shown so far; answers still scripted stay queued.
void RecordingDialogs::clear() {
  std::lock_guard lock(mutex_);
  shown_.clear();
}

}  // namespace kr::core
