// Where the controls of a window sit, in twips (1/1440 inch), as the window's
// own table gives them; the view converts them for the screen's DPI.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace zamber::manager {

class Form;

inline constexpr int kTwipsPerInch = 1440;

// One control's rectangle, relative to its container: the frame that holds
// it, or the form's client area. index is the control-array index (-1 for none).
struct Placement {
    const char* control;
    int index;
    int left;
    int top;
    int width;
    int height;
};

using LayoutTable = std::span<const Placement>;

// Rounds to the nearest pixel, halves away from zero.
int TwipsToPixels(int twips, int dpi);
int PixelsToTwips(int pixels, int dpi);

const Placement* FindPlacement(LayoutTable table, const std::string& control, int index);

// What is wrong with a form's table: a control without a place or with two,
// a place naming no control, a control reaching out of its container or of
// the form's client area. Empty when all is well.
std::vector<std::string> CheckLayout(const Form& form);

}  // namespace zamber::manager
