// The short names the widget code of the program's windows writes, brought into a window's source file
// by one `using namespace ui::widget_names;`.
#pragma once

#include "tk/tk.hpp"
#include "ui/kit/palette.hpp"
#include "ui/kit/widgets.hpp"

namespace kr::ui::widget_names {

using tk::Obj;
using ui::font;
using ui::pair;
using ui::Weight;
namespace palette = ui::palette;

}  // namespace kr::ui::widget_names
