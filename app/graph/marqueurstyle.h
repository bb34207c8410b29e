// The mark the curve tracer draws at a point in a drawing style, shared with the style pictures.
#pragma once

#include <cstdint>

class QPainter;

// Round of radius r (styles 1 and 3), dot of radius rp (5), cross of arms bras1 and bras2 (2 and 4);
// nothing for the styles without marks.
void TraceMarqueurStyle(QPainter& c, int32_t style, int x, int y, int r, int rp, int bras1, int bras2);
