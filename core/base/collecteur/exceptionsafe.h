// Gathers the messages of errors met during a cleanup, to raise them once at its end.
#pragma once

#include "shared/unknown.h"

#include <stdexcept>
#include <string>

// The one error raised for all the failures of a cleanup.
class EErreursRegroupees : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct IExceptionSafe : IUnknown {
    // Called while an error is handled (in a catch block): appends its message and CR LF.
    virtual void SaveException() noexcept = 0;
    virtual std::string Messages() const = 0;
    // Raises EErreursRegroupees with every saved message when at least one was saved.
    virtual void Leve() const = 0;
};

class TExceptionSafe : public TExceptionCOM, public IExceptionSafe {
public:
    PIROX_COM_OBJECT(IExceptionSafe)
    void SaveException() noexcept override;
    std::string Messages() const override { return FMessages; }
    void Leve() const override;

private:
    std::string FMessages;
};

ComPtr<IExceptionSafe> CreeExceptionSafe();
