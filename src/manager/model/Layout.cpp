/*
 * Converts between twips and pixels, and checks a form's layout table against the controls
 * registered on the form. CheckLayout makes two passes. The first walks the table's entries,
 * looking for duplicates, unknown controls and empty sizes. The second walks the controls, looking
 * for controls with no entry and rectangles that leave their container's area. All problems are
 * collected as readable messages rather than stopping at the first.
 */
#include "manager/model/Layout.h"

#include <cmath>
#include <map>
#include <utility>

#include "manager/model/Form.h"

namespace zamber::manager {

// The product is taken in double to avoid int overflow and truncation: 1440 twips at 96 dpi give
// 96 px; 7 twips at 96 dpi give 0.47, rounded to 0.
int TwipsToPixels(int twips, int dpi) {
    return static_cast<int>(std::lround(static_cast<double>(twips) * dpi / kTwipsPerInch));
}

int PixelsToTwips(int pixels, int dpi) {
    return static_cast<int>(std::lround(static_cast<double>(pixels) * kTwipsPerInch / dpi));
}

// A linear scan; with duplicate entries, the first one is returned.
const Placement* FindPlacement(LayoutTable table, const std::string& control, int index) {
    for (const Placement& p : table) {
        if (control == p.control && p.index == index) return &p;
    }
    return nullptr;
}

std::vector<std::string> CheckLayout(const Form& form) {
    std::vector<std::string> problems;
    const LayoutTable table = form.Layout();

    std::map<std::pair<std::string, int>, int> seen;
    for (const Placement& p : table) {
        // A control-array entry is shown with its index, for example "optDay(2)".
        const std::string name = p.index < 0 ? p.control : std::string(p.control) + "(" + std::to_string(p.index) + ")";
        // Comparing with 2 reports a duplicate once, even when an entry appears three times.
        if (++seen[{p.control, p.index}] == 2) problems.push_back(name + ": placed twice");
        if (form.FindControl(p.control, p.index) == nullptr) problems.push_back(name + ": no such control");
        if (p.width <= 0 || p.height <= 0) problems.push_back(name + ": empty rectangle");
    }

    for (const Control* c : form.Controls()) {
        if (c->Kind() == ControlKind::Timer) continue;  // timers have no window
        const Placement* p = FindPlacement(table, c->Name(), c->Index());
        if (p == nullptr) {
            problems.push_back(c->FullName() + ": not placed");
            continue;
        }
        int areaWidth = form.ClientWidth();
        int areaHeight = form.ClientHeight();
        // A control inside a frame is checked against the frame's own width and height from the
        // table, since its placement is relative to that frame.
        if (const Frame* frame = c->Container()) {
            const Placement* fp = FindPlacement(table, frame->Name(), frame->Index());
            if (fp == nullptr) continue;  // reported for the frame
            areaWidth = fp->width;
            areaHeight = fp->height;
        }
        // Touching the edge is allowed: left 1500 with width 500 in an area 2000 wide gives 2000,
        // which passes, while width 600 gives 2100 and is reported.
        if (p->left < 0 || p->top < 0 || p->left + p->width > areaWidth || p->top + p->height > areaHeight) {
            problems.push_back(c->FullName() + ": outside its container");
        }
    }
    return problems;
}

}  // namespace zamber::manager
