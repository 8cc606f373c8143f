#include "engine/dsp/PowerOfTen.h"
#include "engine/dsp/VectorClones.h"

TAMSIO_VECTOR_CLONES
void PowerOfTen::asFloats (const float* x, double scale, int n, float* out) noexcept
{
    // The estimates first, side by side; the few uncertain ones afterwards.
    int uncertain = 0;
    for (int i = 0; i < n; ++i)
    {
        const Estimate e = estimate (scale * x[i]);
        out[i] = e.value;
        uncertain |= static_cast<int> (! e.certain);
    }
    if (uncertain == 0)
        return;

    for (int i = 0; i < n; ++i)
        if (! estimate (scale * x[i]).certain)
            out[i] = library (scale * x[i]);
}
