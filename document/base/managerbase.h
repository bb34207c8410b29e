// Bases of the document's managers: without a list (TManagerSimple) and with an ordered list of
// elements (TManagerBase), which finds them by identifier, removes them and saves them as a list.
#pragma once

#include "core/base/xml/conversionpourxml.h"
#include "core/base/xml/interface_objectsauvegarde.h"
#include "shared/edition.h"
#include "shared/elementbase.h"

#include <string>
#include <vector>

struct IEdition;

// I: the manager's interface (derives from IFichierXML).
template <class I> class TManagerSimple : public TInterface_ObjectSauvegarde, public I {
public:
    // The owner (the document root) is a plain reference, not counted.
    explicit TManagerSimple(IEdition* parent) : FParent(parent) {}

    using TInterface_ObjectSauvegarde::Ecrire;
    using TInterface_ObjectSauvegarde::GetDataXML;
    using TInterface_ObjectSauvegarde::Lire;
    using TInterface_ObjectSauvegarde::SetDataXML;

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
        return SafeCall([&] { DoRead(nomFichier, tag); });
    }
    HRESULT Write(const std::string& nomFichier, const std::string& tag, WordBool ecraser) noexcept override {
        return SafeCall([&] { DoWrite(nomFichier, tag, ecraser != 0); });
    }

    IEdition* Parent() const { return FParent; }

protected:
    virtual void DoCleanBeforeDestroy() { FParent = nullptr; }
    virtual void DoRead(const std::string& nomFichier, const std::string& tag) { Lire(nomFichier, tag); }
    virtual void DoWrite(const std::string& nomFichier, const std::string& tag, bool ecraser) {
        Ecrire(nomFichier, tag, ecraser);
    }

    IEdition* FParent;
};

// I: the manager's interface (derives from IManagerBase); E: the element class it makes.
template <class I, class E> class TManagerBase : public TManagerSimple<I> {
public:
    explicit TManagerBase(IEdition* parent) : TManagerSimple<I>(parent) { this->PasserMoteurRapide(); }
    ~TManagerBase() override {
        this->FParent = nullptr;
        FListe.clear();
    }

    // IManagerBase
    HRESULT Get_NbElement(int32_t* out) noexcept override {
        return SafeCall([&] {
            if (out) *out = NbElement();
        });
    }
    HRESULT Supprime(int32_t index) noexcept override {
        return SafeCall([&] { SupprimeElement(index); });
    }
    HRESULT IndexElement(IElementBase* element, int32_t* out) noexcept override {
        return SafeCall([&] {
            int32_t r = -1;
            if (element) {
                TGUID g;
                OleCheck(element->Get_IDF(&g));
                r = IndexIDFElement(g);
            }
            if (out) *out = r;
        });
    }
    HRESULT Vider() noexcept override {
        return SafeCall([&] { ViderListe(); });
    }
    HRESULT IndexIDF(TGUID idf, int32_t* out) noexcept override {
        return SafeCall([&] {
            int32_t r = IndexIDFElement(idf);
            if (out) *out = r;
        });
    }
    HRESULT Ajoute(int32_t* out) noexcept override {
        return SafeCall([&] {
            int32_t r = AjouteElement();
            if (out) *out = r;
        });
    }

    int32_t NbElement() const { return static_cast<int32_t>(FListe.size()); }
    E* Element(int32_t index) const {
        return (index >= 0 && index < NbElement()) ? FListe[static_cast<size_t>(index)].Get() : nullptr;
    }
    const std::vector<ComPtr<E>>& Liste() const { return FListe; }

    // Scans from the last element: with two equal identifiers the higher index wins; -1 when absent.
    int32_t IndexIDFElement(const TGUID& idf) const {
        for (int32_t i = NbElement() - 1; i >= 0; --i)
            if (FListe[static_cast<size_t>(i)]->IDF() == idf) return i;
        return -1;
    }
    void SupprimeParIDF(const TGUID& idf) { SupprimeElement(IndexIDFElement(idf)); }

    // The published list: its elements under numbered tags, and its reading (the list emptied first).
    std::string GetData() { return TConversionpourXML::From_InterfaceList(FListe, fLettrePourFichier); }
    void SetData(const std::string& valeur) {
        TConversionpourXML::To_InterfaceList(
            [&] { ViderListe(); },
            [&](const std::string& tag, std::string_view texte) {
                E* e = Element(AjouteElement());
                e->SetDataXML(tag, texte);
            },
            fLettrePourFichier, valeur, true);
    }

    // Makes and appends a new element of the manager's kind; returns its index.
    virtual int32_t AjouteElement() = 0;
    // Outside the list: nothing. The element is released while still in the list, then the entry goes.
    virtual void SupprimeElement(int32_t index) {
        if (index < 0 || index >= NbElement()) return;
        FListe[static_cast<size_t>(index)] = nullptr;
        FListe.erase(FListe.begin() + index);
    }
    virtual void ViderListe() {
        for (int32_t i = NbElement() - 1; i >= 0; --i) SupprimeElement(i);
    }

protected:
    void DoRead(const std::string& nomFichier, const std::string& tag) override {
        ViderListe();
        this->Lire(nomFichier, tag);
    }
    // An empty manager adds nothing to the document file.
    void DoWrite(const std::string& nomFichier, const std::string& tag, bool ecraser) override {
        if (!FListe.empty()) this->Ecrire(nomFichier, tag, ecraser);
    }

    std::vector<ComPtr<E>> FListe;
    std::string fLettrePourFichier = "C";
};
