// Records the help pages the program asks to open instead of showing them; the hook is put back
// when the recorder goes.
#pragma once

#include "app/main/fichemainbase.h"

#include <string>
#include <vector>

struct TPagesAideOuvertes {
    TPagesAideOuvertes() {
        TFicheMainBase::OuvrePageAide = [this](const std::string& page) {
            pages.push_back(page);
            return true;
        };
    }
    ~TPagesAideOuvertes() { TFicheMainBase::OuvrePageAide = {}; }
    TPagesAideOuvertes(const TPagesAideOuvertes&) = delete;
    TPagesAideOuvertes& operator=(const TPagesAideOuvertes&) = delete;

    std::vector<std::string> pages;
};
