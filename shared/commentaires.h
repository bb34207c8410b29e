// Comments and arrows of the graphs.
#pragma once

#include "shared/elementbase.h"

struct ICommentaires : IManagerBase {
    PIROX_IID("{CE1D7858-3B9E-455E-AC81-C61199206453}")
    // Replaces "#old#" by "#new#" in every comment text.
    virtual HRESULT RenommerVariable(const std::string& ancien, const std::string& nouveau) noexcept = 0;
};

struct IFleches : IManagerBase {
    PIROX_IID("{966AB9B5-7CE5-44AC-97A3-B6767F6D37A1}")
};
