// The four base interfaces that come first in every document interface: XML text, files, elements
// with a GUID identifier, and managers holding an ordered list of elements.
#pragma once

#include "shared/unknown.h"

#include <cstdint>
#include <string>

// Booleans of the document interfaces: 16 bits, 0 false, -1 true, any non-zero value read as true.
using WordBool = int16_t;
inline constexpr WordBool WB_TRUE = -1;
inline constexpr WordBool WB_FALSE = 0;
inline constexpr WordBool ToWordBool(bool b) { return b ? WB_TRUE : WB_FALSE; }

// Colour as 0x00BBGGRR.
using TColor = uint32_t;

struct IDataXML : IUnknown {
    PIROX_IID("{FC1BBBC3-57BC-40F0-919E-720E4BEBBC73}")
    virtual HRESULT Get_DataXML(const std::string& tag, std::string* out) noexcept = 0;
    virtual HRESULT Set_DataXML(const std::string& tag, const std::string& texte) noexcept = 0;
    // Releases the references to parents before the last reference goes.
    virtual HRESULT CleanBeforeDestroy() noexcept = 0;
};

struct IFichierXML : IDataXML {
    PIROX_IID("{05325AAD-015F-4C67-8FC4-1491C125AEDF}")
    virtual HRESULT Read(const std::string& nomFichier, const std::string& tag) noexcept = 0;
    virtual HRESULT Write(const std::string& nomFichier, const std::string& tag, WordBool ecraser) noexcept = 0;
};

struct IElementBase : IFichierXML {
    PIROX_IID("{AB6D84BF-3985-432F-92D7-C24EBD5AE03B}")
    virtual HRESULT Get_IDF(TGUID* out) noexcept = 0;
    virtual HRESULT Set_IDF(TGUID idf) noexcept = 0;
};

struct IManagerBase : IFichierXML {
    PIROX_IID("{0FEDFA69-3DB7-4C81-9F3D-E3DB3547C43C}")
    virtual HRESULT Get_NbElement(int32_t* out) noexcept = 0;
    virtual HRESULT Supprime(int32_t index) noexcept = 0;
    virtual HRESULT IndexElement(IElementBase* element, int32_t* out) noexcept = 0;
    virtual HRESULT Vider() noexcept = 0;
    virtual HRESULT IndexIDF(TGUID idf, int32_t* out) noexcept = 0;
    virtual HRESULT Ajoute(int32_t* out) noexcept = 0;
};
