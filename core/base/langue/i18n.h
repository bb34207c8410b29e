// Translation of user texts and the language choice of the module.
//
// The French text is the message id. Each deliverable links its own copy of this code, so the
// program and every library hold their own language and catalogue, switched independently.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace i18n {
// The current language's text for a French text (the French text itself when untranslated).
std::string _(std::string_view texteFrancais);

// Switches this module's catalogue to a two-letter language code ("fr", "en", "es", "ar"); an
// unknown code or a missing catalogue leaves the texts in French.
void UtiliseLangue(std::string_view code);
// The two-letter code in force ("fr" until a language is chosen).
std::string LangueUtilisee();

// Folder holding <code>/LC_MESSAGES/pirox.mo. Found from the place of the running module
// (<prefix>/bin, <prefix>/tests or <prefix>/lib/pirox/ObjetCOM give <prefix>/share/pirox/locale)
// unless set; setting it drops the catalogues already read.
std::string DossierCatalogues();
void DefinirDossierCatalogues(const std::string& dossier);
} // namespace i18n

class TI18N;
// Raised after a translation pass over the windows: the component, the language code and its suffix.
using TChangeLangueEvent =
    std::function<void(TI18N* Sender, int aCodeLangueActu, const std::string& aExtLangue)>;

// The windows side of a translation pass, installed by the windowed program (a library has none).
class TPasseFiches {
public:
    virtual ~TPasseFiches() = default;
    // Translates every window of the application, or retranslates those already translated when
    // `retraduire` is set; windows never translated are handled only with `recensementAuto`.
    virtual void TraduitFiches(bool retraduire, bool recensementAuto) = 0;
};

// Language component. The language code and the language file are class-level (one per module);
// at first use the module reads the language file beside the executable ("<exe>.lng").
class TI18N {
public:
    static constexpr int CodeFrancais = 1036;
    static constexpr int CodeAnglais = 1033;
    static constexpr int CodeEspagnol = 1034;
    static constexpr int CodeArabe = 1025;

    TI18N() = default;
    virtual ~TI18N() = default;

    // Stores a non-zero code (switching the catalogue when `hotSwap` is set); returns the code in
    // force, 0 while none was chosen.
    static int CodeLangue(int code = 0, bool hotSwap = false);
    // Stores a non-empty path and applies the code its file holds (with switching); returns the path.
    static std::string NomIni(const std::string& chemin = {});
    // "FRA", "ENU", "ESP" or "ARA"; any other code reads as French.
    static std::string ExtLangue();
    static std::string GetExtLangue() { return ExtLangue(); }
    // The language's name, translated into the language in force.
    static std::string Langue();
    // The two-letter code of a language code ("fr" for any code but 1033, 1034 and 1025).
    static std::string CodeGettext(int code);
    // Reads the code of a language file: 0 when the file, the section or the key is missing.
    static int LitCodeFichier(const std::string& chemin);

    void Francais() { AppliqueLangue(CodeFrancais); }
    void Anglais() { AppliqueLangue(CodeAnglais); }
    void Espagnol() { AppliqueLangue(CodeEspagnol); }
    void Arabe() { AppliqueLangue(CodeArabe); }
    // Chooses a language: stores it in the language file; with HotSwapLanguage also switches the
    // catalogue and retranslates the open windows at once. The language in force changes nothing.
    void AppliqueLangue(int code);
    // Writes the current code under "Enregistrement" / "Valeur" of the language file.
    void SauveLangue();

    void TraduitFiches(bool retraduire);
    void RetraduitFiches() { TraduitFiches(true); }
    // The component is ready: translates the windows open now.
    void Loaded() { TraduitFiches(false); }

    bool RecensementFicheAuto() const { return fRecensementFicheAuto; }
    void SetRecensementFicheAuto(bool valeur) { fRecensementFicheAuto = valeur; }
    bool HotSwapLanguage() const { return fHotSwapLanguage; }
    void SetHotSwapLanguage(bool valeur) { fHotSwapLanguage = valeur; }
    const TChangeLangueEvent& OnChangeLangueEvent() const { return fOnChangeLangueEvent; }
    void SetOnChangeLangueEvent(TChangeLangueEvent evenement) { fOnChangeLangueEvent = std::move(evenement); }

    // The module's window pass (nullptr: none, as in a library).
    static void InstallePasseFiches(TPasseFiches* passe);
    static TPasseFiches* PasseFiches();

private:
    TChangeLangueEvent fOnChangeLangueEvent;
    bool fRecensementFicheAuto = true;
    bool fHotSwapLanguage = false;
};
