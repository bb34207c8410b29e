// The document root handed out by libMelvane.so (export Fct_Create), and the program's callback
// through which every document object reports changes and asks the user questions.
//
// Argument order of Avertir, on every side: (Parametre1, Parametre2, Parametre3, TypeDuMessage).
// Some texts give it as (P1, P2, Type, P3); this header is the one order the whole system is built from.
#pragma once

#include "shared/elementbase.h"

struct ICourbes2D;
struct IUnites;
struct ICapteurs;
struct IAffichages;
struct ICommentaires;
struct IFleches;
struct IMarqueurs;
struct ITableur;
struct IFeuilleCalcul;
struct IConstantes;

// Identifier of the processing root (the interface itself is declared by the processing library).
inline constexpr TGUID IID_ITraitement = GuidLiteral("{DF3C93CD-3B0A-4216-A632-72E518E8F087}");

struct ICallBackEdition : IUnknown {
    PIROX_IID("{C42C333D-BB04-4703-81E2-AA3E9799A25B}")
    virtual HRESULT Avertir(int32_t parametre1, int32_t parametre2, const std::string& parametre3,
                            int32_t typeDuMessage) noexcept = 0;
    // genre 0: message box (type: 0 warning, 1 error, 2 information, 3 confirmation, 4 custom; buttons:
    // bit n = n-th of Yes, No, OK, Cancel, Abort, Retry, Ignore, All, No to all, Yes to all, Help, Close);
    // genre 1: input box, texte = "caption/prompt". The last out-parameter is left untouched.
    virtual HRESULT OnQuestionReponse(int32_t genre, int32_t typeDialogue, int32_t boutons, const std::string& texte,
                                      int32_t* reponse, WordBool* accepte, std::string* valeur,
                                      int32_t* reserve) noexcept = 0;
    virtual HRESULT Test() noexcept = 0;
};

struct IEdition : IUnknown {
    PIROX_IID("{5B5C9CC7-F618-4FA5-8BDD-3BAD203935D4}")
    // Getters give an empty interface before Init, after CleanBeforeNil, and for a manager this
    // library does not hold.
    virtual HRESULT Commentaires(ICommentaires** out) noexcept = 0;
    // 1025 Arabic, 1033 English, 1034 Spanish, other non-zero French, 0 no change.
    virtual HRESULT ChargeLangue(int32_t langue) noexcept = 0;
    virtual HRESULT Marqueurs(IMarqueurs** out) noexcept = 0;
    virtual HRESULT Tableur(ITableur** out) noexcept = 0;
    // Empty when Init got no processing root.
    virtual HRESULT FeuilleCalcul(IFeuilleCalcul** out) noexcept = 0;
    virtual HRESULT Fleches(IFleches** out) noexcept = 0;
    virtual HRESULT Courbes(ICourbes2D** out) noexcept = 0;
    virtual HRESULT Affichages(IAffichages** out) noexcept = 0;
    virtual HRESULT Unites(IUnites** out) noexcept = 0;
    virtual HRESULT Capteurs(ICapteurs** out) noexcept = 0;
    virtual HRESULT Constantes(IConstantes** out) noexcept = 0;
    // Always fails: E_UNEXPECTED with the text "Test".
    virtual HRESULT TestException() noexcept = 0;
    // traitement: the processing root (any interface, may be null), queried as ITraitement.
    virtual HRESULT Init(IUnknown* traitement, ICallBackEdition* callBack) noexcept = 0;
    virtual HRESULT CleanBeforeNil() noexcept = 0;
    // Forwards to the callback (does nothing and succeeds without one); returns its status.
    virtual HRESULT Avertir(int32_t parametre1, int32_t parametre2, const std::string& parametre3,
                            int32_t typeDuMessage) noexcept = 0;
    virtual HRESULT QuestionReponse(int32_t genre, int32_t typeDialogue, int32_t boutons, const std::string& texte,
                                    int32_t* reponse, WordBool* accepte, std::string* valeur,
                                    int32_t* reserve) noexcept = 0;
};

// The library's only export, Fct_Create (the form TFct_Create of shared/bibliotheque.h): it puts a new
// root in *out (its IEdition, whose one reference the caller holds), or null when it cannot be made.
extern "C" {
typedef void (*TFct_CreateEdition)(IUnknown** out);
}
