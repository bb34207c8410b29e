// The saved position of a tool window, written in the document under its window's block tag
// followed by " FICHE".
#pragma once

#include "core/base/xml/classsauvegarde.h"

#include <cstdint>
#include <string>

class TParametreFenetre : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    TParametreFenetre() { Init(); }
    void Init() {
        Top = Left = Height = Width = -1;
        Visible = false;
    }
    bool Valide() const { return Top != -1 && Left != -1 && Height >= 1 && Width >= 1; }

    int32_t Top = -1, Left = -1, Height = -1, Width = -1;
    bool Visible = false;
    std::string Data; // free for the windows' own settings
};
