// Obj (one counted reference to a Tcl_Obj) and TclError.
#include <tcl.h>

#include <climits>
#include <stdexcept>

#include "tk/tk.hpp"
#include "tk/utf8.hpp"

namespace kr::tk {
namespace {

// Tcl takes the length as an int and reads a negative one as "up to the first NUL", so a size
// above INT_MAX throws instead of wrapping.
int checked_length(std::size_t size) {
  if (size > static_cast<std::size_t>(INT_MAX)) throw std::length_error("text too long for Tcl");
  return static_cast<int>(size);
}

Tcl_Obj* new_string(std::string_view utf8) {
  if (detail::same_in_tcl_form(utf8)) return Tcl_NewStringObj(utf8.data(), checked_length(utf8.size()));
  const std::string tcl = detail::to_tcl_form(utf8);
  return Tcl_NewStringObj(tcl.data(), checked_length(tcl.size()));
}

// Takes one reference: a fresh object goes from count 0 to 1, a shared one from n to n + 1. The
// destructor gives that one back.
Tcl_Obj* held(Tcl_Obj* obj) {
  Tcl_IncrRefCount(obj);
  return obj;
}

// A moved-from Obj holds null, which Tcl cannot store, so it becomes an empty element. The list
// takes its own references to the elements; the list itself comes back with count 0, for adopt()
// to hold.
Tcl_Obj* new_list(const Obj* items, std::size_t count) {
  std::vector<Tcl_Obj*> objs;
  objs.reserve(count);
  for (std::size_t i = 0; i < count; ++i) objs.push_back(items[i].get() ? items[i].get() : Tcl_NewObj());
  return Tcl_NewListObj(checked_length(count), objs.data());
}

[[noreturn]] void throw_expected(const char* what, const Obj& obj) {
  throw TclError(std::string("expected ") + what + " but got \"" + obj.str() + "\"");
}

}  // namespace

Obj::Obj() : obj_(held(Tcl_NewObj())) {}
Obj::Obj(std::string_view utf8) : obj_(held(new_string(utf8))) {}
Obj::Obj(int value) : obj_(held(Tcl_NewIntObj(value))) {}
Obj::Obj(long value) : obj_(held(Tcl_NewLongObj(value))) {}
Obj::Obj(long long value) : obj_(held(Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(value)))) {}
Obj::Obj(double value) : obj_(held(Tcl_NewDoubleObj(value))) {}

Obj::Obj(const Obj& other) : obj_(other.obj_) {
  if (obj_) Tcl_IncrRefCount(obj_);
}

// Leaves `other` null: its str() is then empty, while its number, boolean and list readers throw.
Obj::Obj(Obj&& other) noexcept : obj_(other.obj_) {
  other.obj_ = nullptr;
}

// `other` is already a copy or a moved value, so the swap cannot fail and self-assignment works;
// the old object is released when `other` goes.
Obj& Obj::operator=(Obj other) noexcept {
  std::swap(obj_, other.obj_);
  return *this;
}

Obj::~Obj() {
  if (obj_) Tcl_DecrRefCount(obj_);
}

Obj Obj::borrow(Tcl_Obj* obj) {
  return obj ? Obj(held(obj), Owned{}) : Obj();
}

// A count of 0 becomes 1, and a count of 1 stays 1, so in both cases the destructor's decrement
// frees the object if nobody else took a reference.
Obj Obj::adopt(Tcl_Obj* obj) {
  if (!obj) return Obj();
  if (obj->refCount == 0) Tcl_IncrRefCount(obj);  // fresh: take the first reference; else take the one given
  return Obj(obj, Owned{});
}

Obj Obj::list(std::span<const Obj> items) {
  return adopt(new_list(items.data(), items.size()));
}

Obj Obj::list(std::initializer_list<Obj> items) {
  return adopt(new_list(items.begin(), items.size()));
}

// `objs` drops its references on return; the elements live on through those the list took.
Obj Obj::list(const std::vector<std::string>& items) {
  std::vector<Obj> objs(items.begin(), items.end());
  return list(std::span<const Obj>(objs));
}

std::string Obj::str() const {
  if (!obj_) return {};
  int length = 0;
  const char* bytes = Tcl_GetStringFromObj(obj_, &length);
  const std::string_view tcl(bytes, static_cast<std::size_t>(length));
  return detail::same_in_tcl_form(tcl) ? std::string(tcl) : detail::from_tcl_form(tcl);
}

// The null interpreter keeps Tcl from writing a message into the shared result; the error is
// thrown instead, such as: expected integer but got "abc".
std::int64_t Obj::as_int() const {
  Tcl_WideInt value = 0;
  if (!obj_ || Tcl_GetWideIntFromObj(nullptr, obj_, &value) != TCL_OK) throw_expected("integer", *this);
  return static_cast<std::int64_t>(value);
}

double Obj::as_double() const {
  double value = 0;
  if (!obj_ || Tcl_GetDoubleFromObj(nullptr, obj_, &value) != TCL_OK)
    throw_expected("floating-point number", *this);
  return value;
}

bool Obj::as_bool() const {
  int value = 0;
  if (!obj_ || Tcl_GetBooleanFromObj(nullptr, obj_, &value) != TCL_OK) throw_expected("boolean value", *this);
  return value != 0;
}

// `items` points into the list's own storage, so each element gets a reference of its own and
// outlives the list. Text that does not parse as a list throws.
std::vector<Obj> Obj::elements() const {
  int count = 0;
  Tcl_Obj** items = nullptr;
  if (!obj_ || Tcl_ListObjGetElements(nullptr, obj_, &count, &items) != TCL_OK) throw_expected("list", *this);
  std::vector<Obj> result;
  result.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) result.push_back(borrow(items[i]));
  return result;
}

TclError::TclError(std::string message, std::string error_info)
    : std::runtime_error(std::move(message)), error_info_(std::move(error_info)) {}

}  // namespace kr::tk
