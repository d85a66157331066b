// Widget helpers of the main window.
#include "ui/kit/widgets.hpp"

#include <stdexcept>
#include <vector>

#include "ui/kit/palette.hpp"

namespace kr::ui {

namespace {

// create_fonts and font both take the name from here, so the name that is made and the name that
// is handed out cannot differ.
std::string font_name(int points, Weight weight) {
  return "kr_font_" + std::to_string(points) + (weight == Weight::bold ? "_bold" : "");
}

}  // namespace

void create_fonts(tk::Tk& gui) {
  // The first entry stands for the whole set: when "kr_font_7" is known, nothing is made again,
  // since "font create" fails for a name already in use.
  const std::string first = font_name(PROGRAM_FONTS[0].points, PROGRAM_FONTS[0].weight);
  for (const tk::Obj& name : gui.call({"font", "names"}).elements())
    if (name.str() == first) return;  // made for an earlier window of this interpreter
  for (const ProgramFont& entry : PROGRAM_FONTS) {
    const std::string name = font_name(entry.points, entry.weight);
    gui.call({"font", "create", name, "-family", "Segoe UI", "-size", entry.points, "-weight",
              entry.weight == Weight::bold ? "bold" : "normal"});
    gui.hold_font(name);
  }
  // Every new widget starts with its class's default font until "-font" replaces it: held, those are
  // resolved once too, not once for each widget.
  for (const char* standard : {"TkDefaultFont", "TkTextFont"}) gui.hold_font(standard);
}

tk::Obj font(int points, Weight weight) {
  // Only the table is checked, not the interpreter, so create_fonts must have run before. font(15)
  // throws because 15 points is listed in bold only; Tk itself would take the unknown name for a
  // font family and quietly show a substitute.
  for (const ProgramFont& entry : PROGRAM_FONTS)
    if (entry.points == points && entry.weight == weight) return tk::Obj(font_name(points, weight));
  throw std::invalid_argument("no program font of " + std::to_string(points) + " points" +
                              (weight == Weight::bold ? ", bold" : "") + ": add it to PROGRAM_FONTS");
}

tk::Obj pair(int a, int b) {
  return tk::Obj::list({a, b});
}

std::string action(tk::Tk& gui, const std::string& name, const std::string& owner_window,
                   std::function<void()> fn) {
  // The closure owns `fn` and ignores its argument words. What `fn` captures has to stay valid for
  // as long as the command exists.
  return gui.command(
      name,
      [fn = std::move(fn)](tk::Args) {
        fn();
        return tk::Obj();
      },
      owner_window);
}

// Index 0 is the first word after the command's name: for "kr_banner_release %W" it is the
// window's path.
const tk::Obj& arg(tk::Args args, std::size_t index) {
  if (index >= args.size()) throw std::out_of_range("wrong # args");
  return args[index];
}

void make_button(tk::Tk& gui, std::string_view path, const std::string& command,
                 std::initializer_list<tk::Obj> options) {
  std::vector<tk::Obj> words{"button", path, "-relief", "flat", "-cursor", "hand2", "-command", command};
  // Tk applies options from left to right, so a caller's "-relief" or "-cursor" placed after the
  // defaults replaces them.
  words.insert(words.end(), options.begin(), options.end());
  gui.call(words);
}

void make_listbox(tk::Tk& gui, std::string_view path, std::initializer_list<tk::Obj> options) {
  std::vector<tk::Obj> words{"listbox",
                             path,
                             "-fg",
                             palette::TEXT_PLAIN,
                             "-selectforeground",
                             "white",
                             "-relief",
                             "flat",
                             "-activestyle",
                             "none",
                             "-exportselection",
                             0};
  words.insert(words.end(), options.begin(), options.end());
  gui.call(words);
}

void make_toplevel(tk::Tk& gui, std::string_view top, std::string_view background, std::string_view title,
                   std::string_view geometry, int min_width, int min_height) {
  gui.call({"toplevel", top, "-background", background});
  gui.call({"wm", "title", top, title});
  gui.call({"wm", "geometry", top, geometry});
  gui.call({"wm", "minsize", top, min_width, min_height});
}

bool window_open(tk::Tk& gui, const tk::Scope& scope, std::string_view top) {
  // The scope is asked first: once it is closed, the interpreter is not called at all.
  return scope.open() && gui.call({"winfo", "exists", top}).as_bool();
}

void raise_window(tk::Tk& gui, std::string_view top) {
  gui.call({"wm", "deiconify", top});
  gui.call({"raise", top});
  gui.call({"focus", "-force", top});
}

void destroy_window(tk::Tk& gui, std::string_view top) noexcept {
  // The function is noexcept, so a Tcl error that left it would end the program.
  try {
    if (!gui.call({"winfo", "exists", top}).as_bool()) return;
    // The empty script removes the binding. This has to come before "destroy", which fires
    // <Destroy> at once.
    gui.call({"bind", top, "<Destroy>", ""});
    gui.call({"destroy", top});
  } catch (const std::exception&) {
  }
}

void blend_focus_rings(tk::Tk& gui, const std::string& root) {
  for (const tk::Obj& child : gui.call({"winfo", "children", root}).elements()) {
    const std::string path = child.str();
    const std::string cls = gui.call({"winfo", "class", path}).str();
    // The class is tested before the option is read: ttk widgets have classes such as "TButton"
    // and no "-highlightthickness", so asking them would raise an error.
    if ((cls == "Button" || cls == "Checkbutton" || cls == "Entry" || cls == "Listbox") &&
        gui.call({path, "cget", "-highlightthickness"}).as_int() > 0) {
      tk::Obj parent_bg = gui.call({gui.call({"winfo", "parent", path}), "cget", "-background"});
      gui.call(
          {path, "configure", "-highlightbackground", parent_bg, "-highlightcolor", ui::palette::OUTLINE});
    }
    // Children of every class are searched, as a frame has no ring to change here but may hold
    // buttons. `root` itself stays as it is, and widgets made later need another call.
    blend_focus_rings(gui, path);
  }
}

}  // namespace kr::ui
