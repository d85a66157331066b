/* kr_bench_startup_floor: the bare-Tk floor of the start-up benchmark. Starts Tcl and Tk and maps a
 * 1500x860 window with a 200-row treeview and a 1500x250 photo, then runs the event loop until it is
 * ended. Nothing else: no theme styles, no fonts of its own, no data files. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <tcl.h>
#include <tk.h>

/* Takes a reference on each word before the call and drops it after, because Tcl_EvalObjv needs
   its caller to hold them; words made fresh with a count of zero are freed here. A failing command
   prints Tcl's message and ends the process with status 1, so callers check nothing. */
static void eval_words(Tcl_Interp* interp, int objc, Tcl_Obj** objv) {
  for (int i = 0; i < objc; ++i) Tcl_IncrRefCount(objv[i]);
  if (Tcl_EvalObjv(interp, objc, objv, TCL_EVAL_GLOBAL) != TCL_OK) {
    fprintf(stderr, "kr_bench_startup_floor: %s\n", Tcl_GetStringResult(interp));
    exit(1);
  }
  for (int i = 0; i < objc; ++i) Tcl_DecrRefCount(objv[i]);
}

/* Expects a variable named interp where it is used. The array's size gives the word count, so wm
   geometry . 1500x860 passes 4, and each word reaches Tcl whole, without quoting or substitution. */
#define WORDS(...)                                              \
  do {                                                          \
    Tcl_Obj* words_[] = {__VA_ARGS__};                          \
    eval_words(interp, sizeof words_ / sizeof *words_, words_); \
  } while (0)
#define S(text) Tcl_NewStringObj(text, -1)
#define N(value) Tcl_NewIntObj(value)

int main(int argc, char** argv) {
  if (argc > 1) {
    const int help = strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0;
    fprintf(help ? stdout : stderr, "%susage: kr_bench_startup_floor (no arguments)\n%s",
            help ? "" : "kr_bench_startup_floor: cannot read the arguments\n",
            "Maps the start-up benchmark's bare-Tk window and runs until it is ended.\n");
    return help ? 0 : 2;
  }
  /* Has to come before the first interpreter is created. */
  Tcl_FindExecutable(argv[0]);
  Tcl_Interp* interp = Tcl_CreateInterp();
  if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK) {
    fprintf(stderr, "kr_bench_startup_floor: %s\n", Tcl_GetStringResult(interp));
    return 1;
  }
  WORDS(S("wm"), S("geometry"), S("."), S("1500x860"));

  WORDS(S("image"), S("create"), S("photo"), S("floor_photo"), S("-width"), N(1500), S("-height"), N(250));
  Tk_PhotoHandle photo = Tk_FindPhoto(interp, "floor_photo");
  static unsigned char row[1500 * 4];
  for (int x = 0; x < 1500; ++x) {
    /* Red rises from 0 at x = 0 to 255 at x = 1499. */
    row[x * 4 + 0] = (unsigned char)(x * 255 / 1499);
    row[x * 4 + 1] = 0x40;
    row[x * 4 + 2] = 0x80;
    row[x * 4 + 3] = 0xff;
  }
  /* One row of 4-byte pixels, 6000 bytes long; the loop puts the same row at every y. */
  Tk_PhotoImageBlock block = {row, 1500, 1, 1500 * 4, 4, {0, 1, 2, 3}};
  for (int y = 0; y < 250; ++y)
    Tk_PhotoPutBlock(interp, photo, &block, 0, y, 1500, 1, TK_PHOTO_COMPOSITE_SET);
  WORDS(S("label"), S(".picture"), S("-image"), S("floor_photo"), S("-borderwidth"), N(0));
  WORDS(S("pack"), S(".picture"), S("-fill"), S("x"));

  WORDS(S("ttk::treeview"), S(".tree"), S("-columns"), S("a b c d"), S("-show"), S("headings"));
  WORDS(S("pack"), S(".tree"), S("-fill"), S("both"), S("-expand"), N(1));
  for (int i = 0; i < 200; ++i) {
    /* The list takes its own references to these four, so freeing the list frees them too. */
    Tcl_Obj* values[] = {N(i), N(i * 7), S("text"), Tcl_NewDoubleObj(i * 1.5)};
    WORDS(S(".tree"), S("insert"), S(""), S("end"), S("-values"), Tcl_NewListObj(4, values));
  }
  /* Tk maps the window from its event loop, after everything above is packed. */
  Tk_MainLoop();
  return 0;
}
