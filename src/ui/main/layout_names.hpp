// The short names the main window's layout files (layout_*.cpp) write, brought in by one
// `using namespace ui::layout_names;`: those of every window's widget code and the main window's paths.
#pragma once

#include "ui/kit/widget_names.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr::ui::layout_names {

using namespace ui::widget_names;
namespace paths = ui::paths;

}  // namespace kr::ui::layout_names
