// The one place the program asks the user: message boxes and questions go through it, and tests
// install an answerer of their own so that no modal window ever waits for a click.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

enum class TTypeDialogue { Avertissement = 0, Erreur = 1, Information = 2, Confirmation = 3, Personnalise = 4 };

// Buttons as a bit set, answers as the standard modal results (the callback's values).
namespace reponse {
inline constexpr int32_t OK = 1, Annuler = 2, Abandonner = 3, Reessayer = 4, Ignorer = 5, Oui = 6, Non = 7,
                         Fermer = 8, Aide = 9, Tous = 12, NonATous = 13, OuiATous = 14;
} // namespace reponse
namespace boutons {
inline constexpr uint32_t Oui = 1u << 0, Non = 1u << 1, OK = 1u << 2, Annuler = 1u << 3, Abandonner = 1u << 4,
                          Reessayer = 1u << 5, Ignorer = 1u << 6, Tous = 1u << 7, NonATous = 1u << 8,
                          OuiATous = 1u << 9, Aide = 1u << 10, Fermer = 1u << 11;
} // namespace boutons

class QAbstractButton;
class QMessageBox;

class TQuestionneur {
public:
    using TRepondeur = std::function<int32_t(TTypeDialogue, const std::string& texte, uint32_t boutons)>;
    // A question answered by a text: true with the text in valeur, false when cancelled.
    using TRepondeurTexte =
        std::function<bool(const std::string& titre, const std::string& invite, std::string& valeur)>;

    // Shows the box (or asks the installed answerer) and gives the button chosen.
    static int32_t Demande(TTypeDialogue type, const std::string& texte, uint32_t boutons);
    static void Informe(TTypeDialogue type, const std::string& texte) { Demande(type, texte, boutons::OK); }

    // Replaces the boxes by an answerer (tests); an empty one restores the boxes and the text
    // questions.
    static void InstalleRepondeur(TRepondeur repondeur);

    // The box shown: the buttons of the bit set in its order (none: OK); and the answer that one
    // of its buttons gives (Cancel for any other).
    static std::unique_ptr<QMessageBox> CreeBoite(TTypeDialogue type, const std::string& texte, uint32_t boutons);
    static int32_t Reponse(const QMessageBox& boite, const QAbstractButton* bouton);
    // Replaces the text questions by an answerer (tests); an empty one restores them.
    static void InstalleRepondeurTexte(TRepondeurTexte repondeur);

    // Asks for a text (hidden for a password); false when cancelled. Without a display and without
    // an answerer the question is cancelled.
    static bool DemandeTexte(const std::string& titre, const std::string& invite, std::string& valeur,
                             bool motDePasse = false);
};
