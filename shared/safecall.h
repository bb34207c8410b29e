// Status codes and the exception <-> status conversion used at every library boundary.
//
// Inside a library, errors are exceptions. An interface operation runs its body through SafeCall,
// which records the message in the per-thread error information (held once per process by
// libpiroxrt) and returns a status. The caller passes the status to OleCheck, which raises an
// EOleSysError carrying the same code and message.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

using HRESULT = int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
// Status of the silent abort exception (EAbort).
inline constexpr HRESULT E_ABORT_SILENT = static_cast<HRESULT>(0xA0004004u);

// Codes of the program's dialogs: information, warning, error, silent stop.
inline constexpr HRESULT CODE_INFORMATION = -1;
inline constexpr HRESULT CODE_AVERTISSEMENT = -2;
inline constexpr HRESULT CODE_ERREUR = -3;
inline constexpr HRESULT CODE_ARRET = -4;

inline bool Failed(HRESULT hr) { return hr < 0; }
inline bool Succeeded(HRESULT hr) { return hr >= 0; }

// Per-thread error information, like the platform's error-info object.
struct TErrorInfo {
    std::string Description;
    std::string Source;
    std::string HelpFile;
    int32_t HelpContext = 0;
};

extern "C" {
// Publishes (or, with nullptr, clears) the calling thread's error information.
void PiroxSetErrorInfo(const TErrorInfo* info);
// Takes the calling thread's error information; false when none is published.
bool PiroxGetErrorInfo(TErrorInfo* info);
}

// An error that carries a status code; what crosses a boundary comes back as this.
class EOleSysError : public std::runtime_error {
public:
    EOleSysError(const std::string& message, HRESULT code, int32_t helpContext = 0)
        : std::runtime_error(message), ErrorCode(code), HelpContext(helpContext) {}
    HRESULT ErrorCode;
    int32_t HelpContext;
    std::string Source;
    std::string HelpFile;
};

// The run time's silent abort: no message is shown for it.
class EAbort : public std::runtime_error {
public:
    explicit EAbort(const std::string& message = "Operation aborted") : std::runtime_error(message) {}
};

// Stop asked by the user (Escape). Inside a library it is recognised by its class; it crosses a
// boundary with code -4 and its own text.
class EArretUtilisateur : public std::runtime_error {
public:
    explicit EArretUtilisateur(const std::string& message = "Arrêt par l'utilisateur")
        : std::runtime_error(message) {}
};

// Converts the exception being handled into a status and publishes its message.
HRESULT SafeCallException() noexcept;

// Runs an interface operation's body and converts whatever escapes it.
template <class F> HRESULT SafeCall(F&& body) noexcept {
    try {
        std::forward<F>(body)();
        return S_OK;
    } catch (...) {
        return SafeCallException();
    }
}

// Caller side: raises the failure described by a negative status and the thread's error information.
[[noreturn]] void RaiseOleError(HRESULT hr);

inline void OleCheck(HRESULT hr) {
    if (hr < 0) RaiseOleError(hr);
}

// True for failures that the program never shows (code -4 and the two stop texts).
bool EstArretSilencieux(HRESULT code, const std::string& message);
