// Base of every element of the document: a GUID identifier, its XML, and the element interfaces.
#pragma once

#include "core/base/xml/interface_objectsauvegarde.h"
#include "document/base/outils.h"
#include "shared/elementbase.h"

#include <string>

// I: the element's interface (derives from IElementBase).
template <class I> class TElementBase : public TInterface_ObjectSauvegarde, public I {
public:
    // An element's interface may add its own Get_IDF/Set_IDF (a sensor's hardware identifier).
    using I::Get_IDF;
    using I::Set_IDF;
    TElementBase() : FIDF(CreeGuid()) {}

    // IDataXML / IFichierXML
    HRESULT Get_DataXML(const std::string& tag, std::string* out) noexcept override {
        if (out) out->clear();
        return SafeCall([&] {
            std::string s = GetDataXML(tag);
            if (out) *out = std::move(s);
        });
    }
    HRESULT Set_DataXML(const std::string& tag, const std::string& texte) noexcept override {
        return SafeCall([&] { SetDataXML(tag, texte); });
    }
    HRESULT CleanBeforeDestroy() noexcept override {
        return SafeCall([&] { DoCleanBeforeDestroy(); });
    }
    HRESULT Read(const std::string& nomFichier, const std::string& tag) noexcept override {
        return SafeCall([&] { Lire(nomFichier, tag); });
    }
    HRESULT Write(const std::string& nomFichier, const std::string& tag, WordBool ecraser) noexcept override {
        return SafeCall([&] { Ecrire(nomFichier, tag, ecraser != 0); });
    }
    // IElementBase
    HRESULT Get_IDF(TGUID* out) noexcept override {
        return SafeCall([&] {
            if (out) *out = FIDF;
        });
    }
    HRESULT Set_IDF(TGUID idf) noexcept override {
        return SafeCall([&] { FIDF = idf; });
    }

    const TGUID& IDF() const { return FIDF; }
    std::string GetIDFText() const { return GUIDToString(FIDF); }
    // Strict conversion: a malformed text fails and leaves the identifier.
    void SetIDFText(const std::string& texte) { FIDF = melvane::StringToGuidStrict(texte); }

    using TInterface_ObjectSauvegarde::Ecrire;
    using TInterface_ObjectSauvegarde::GetDataXML;
    using TInterface_ObjectSauvegarde::Lire;
    using TInterface_ObjectSauvegarde::SetDataXML;

protected:
    virtual void DoCleanBeforeDestroy() {}

    TGUID FIDF;
};
