// List of text lines saved as numbered LINE elements.
#pragma once

#include "core/base/xml/persistent.h"

#include <string>
#include <vector>

class TStringList : public TPersistent {
    PIROX_CLASSE_PERSISTANTE
public:
    std::vector<std::string> Lignes;

    int Count() const { return static_cast<int>(Lignes.size()); }
    void Clear() { Lignes.clear(); }
    void Add(std::string ligne) { Lignes.push_back(std::move(ligne)); }
};
