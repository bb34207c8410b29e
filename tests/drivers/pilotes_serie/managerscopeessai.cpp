// Stub of the oscilloscope edition's curve manager, built for the tests: it accepts the calls the
// program makes and writes each one to the file named by PIROX_JOURNAL_MANAGERS, when set.
#include "manageressai.h"

namespace {
class TManagerScopeEssai final : public TInterface_Object, public IManagerCourbePiroScope {
public:
    PIROX_COM_OBJECT(IManagerCourbePiroScope)
    HRESULT Set_Edition(IEdition* edition) noexcept override {
        JournalManager(std::string("ManagerCourbePiroScope.Set_Edition(") + (edition ? "document" : "nil") +
                       ")");
        return S_OK;
    }
};
} // namespace

extern "C" __attribute__((visibility("default"))) void Fct_Create(IUnknown** out) {
    ComPtr<IManagerCourbePiroScope> m(new TManagerScopeEssai);
    *out = m.Detach();
}
