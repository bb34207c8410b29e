/*
 * Turns the exception being handled into a line of text, and later throws the gathered lines as
 * one error.
 */
#include "core/base/collecteur/exceptionsafe.h"

#include <exception>

void TExceptionSafe::SaveException() noexcept {
    try {
        std::exception_ptr e = std::current_exception();
        if (!e) return;
        std::rethrow_exception(e);
    } catch (const std::exception& e) {
        // Building the string can run out of memory, and an exception leaving this noexcept method
        // would end the program.
        try {
            FMessages += std::string(e.what()) + "\r\n";
        } catch (...) {
        }
    } catch (...) {
        // Not of the exception family: nothing to say.
    }
}

void TExceptionSafe::Leve() const {
    if (!FMessages.empty()) throw EErreursRegroupees(FMessages);
}

ComPtr<IExceptionSafe> CreeExceptionSafe() { return TExceptionCOM::Create<TExceptionSafe>(); }
