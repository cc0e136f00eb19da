#pragma once
// Drop-downs, spin boxes and sliders inside a scrolling page take the mouse wheel only once they
// have the focus (from a click or Tab); until then the wheel scrolls the page, so scrolling past
// a control never changes it. Main thread only.
class QScrollArea;

namespace sayloft::WheelNeedsFocus {

// Applies to every such control inside `page` now; controls added later are not seen.
void apply(QScrollArea* page);

} // namespace sayloft::WheelNeedsFocus
