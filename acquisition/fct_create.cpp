// The library's only export.
#include "acquisition/surnevo.h"

// No exception crosses this C boundary: a failed creation leaves null in *out. Detach passes the
// reference to the caller.
extern "C" __attribute__((visibility("default"))) void Fct_Create(IUnknown** out) {
    if (!out) return;
    *out = nullptr;
    try {
        ComPtr<TSurnevo> s = TExceptionCOM::Create<TSurnevo>();
        *out = static_cast<IManagerAcquisition*>(s.Detach());
    } catch (...) {
    }
}
