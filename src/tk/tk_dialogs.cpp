// Message boxes and the text prompt on Tk.
#include "tk/tk_dialogs.hpp"

#include <memory>
#include <utility>

namespace kr::tk {

TkDialogs::TkDialogs(Tk& tk, std::string parent) : tk_(tk), parent_(std::move(parent)) {
  // Tk's own dialogs take their button texts from msgcat, by the process locale: "Yes"/"No" under C or
  // English. The program speaks Russian throughout.
  tk_.call({"::msgcat::mclocale", "ru"});
}

std::unique_ptr<core::Dialogs> TkDialogs::owned_by(const std::string& window) {
  return std::make_unique<TkDialogs>(tk_, window);
}

// Looked up anew for each dialog: a parent destroyed since the last one falls back to "." instead
// of making Tk fail on a bad window path.
std::string TkDialogs::owner() const {
  if (!parent_.empty() && tk_.call({"winfo", "exists", parent_}).as_bool()) return parent_;
  return ".";
}

// Blocks in Tk's nested event loop and returns the symbolic name of the pressed button, such as
// "ok" or "yes", which does not depend on the language shown.
std::string TkDialogs::message_box(const char* icon, const char* type, const std::string& title,
                                   const std::string& message) {
  return tk_
      .call({"tk_messageBox", "-icon", icon, "-type", type, "-title", title, "-message", message, "-parent",
             owner()})
      .str();
}

void TkDialogs::show_error(const std::string& title, const std::string& message) {
  message_box("error", "ok", title, message);
}

void TkDialogs::show_info(const std::string& title, const std::string& message) {
  message_box("info", "ok", title, message);
}

bool TkDialogs::ask_yes_no(const std::string& title, const std::string& message) {
  return message_box("question", "yesno", title, message) == "yes";
}

std::optional<std::string> TkDialogs::ask_string(const std::string& title, const std::string& prompt,
                                                 const std::string& initial) {
  const std::string parent = owner();
  std::string top;
  for (int n = 1;; ++n) {
    top = std::string(PROMPT_PREFIX) + std::to_string(n);
    if (!tk_.call({"winfo", "exists", top}).as_bool()) break;
  }
  const std::string label = top + std::string(PROMPT_LABEL);
  const std::string entry = top + std::string(PROMPT_ENTRY);
  const std::string buttons = top + ".buttons";

  Tk& tk = tk_;
  auto answer = std::make_shared<std::optional<std::string>>();
  tk.call({"toplevel", top});
  tk.call({"wm", "withdraw", top});
  tk.call({"wm", "title", top, title});
  tk.call({"wm", "resizable", top, 0, 0});
  if (tk.call({"winfo", "viewable", tk.call({"winfo", "toplevel", parent})}).as_bool())
    tk.call({"wm", "transient", top, parent});

  // The commands belong to the window and go when it is destroyed.
  const std::string ok = tk.unique_command(
      "kr_prompt_ok",
      [&tk, answer, top, entry](Args) {
        *answer = tk.call({entry, "get"}).str();
        tk.call({"destroy", top});
        return Obj();
      },
      top);
  const std::string cancel = tk.unique_command(
      "kr_prompt_cancel",
      [&tk, top](Args) {
        tk.call({"destroy", top});
        return Obj();
      },
      top);

  tk.call({"label", label, "-text", prompt, "-justify", "left", "-anchor", "w"});
  tk.call({"entry", entry, "-width", 40});
  tk.call({entry, "insert", 0, initial});
  tk.call({entry, "selection", "range", 0, "end"});
  tk.call({"frame", buttons});
  tk.call({"button", buttons + ".ok", "-text", "OK", "-width", 10, "-default", "active", "-command", ok});
  tk.call({"button", buttons + ".cancel", "-text", "Отмена", "-width", 10, "-command", cancel});
  tk.call({"pack", label, "-side", "top", "-fill", "x", "-padx", 10, "-pady", Obj::list({10, 4})});
  tk.call({"pack", entry, "-side", "top", "-fill", "x", "-padx", 10});
  tk.call({"pack", buttons, "-side", "top", "-pady", 10});
  tk.call({"pack", buttons + ".ok", buttons + ".cancel", "-side", "left", "-padx", 5});
  tk.call({"bind", entry, "<Return>", ok});
  tk.call({"bind", entry, "<KP_Enter>", ok});
  tk.call({"bind", top, "<Escape>", cancel});
  tk.call({"wm", "protocol", top, "WM_DELETE_WINDOW", cancel});

  tk.call({"::tk::PlaceWindow", top, "widget", parent});
  const auto exists = [&] { return tk.call({"winfo", "exists", top}).as_bool(); };
  try {
    tk.call({"tkwait", "visibility", top});
    if (exists()) {
      tk.call({"raise", top});
      tk.call({"grab", "set", top});
      tk.call({"focus", entry});
    }
  } catch (const TclError&) {
    // Closed before it showed, or another application holds the grab: the prompt still works.
  }
  if (exists()) tk.call({"tkwait", "window", top});
  return *answer;
}

}  // namespace kr::tk
