/*
 * Supplies the user texts of the program as functions that take no argument, grouped by subject.
 * Each function hands one fixed French literal to i18n::_, which uses it as the message id and
 * returns the text of the language in force, or the French itself when there is no translation. No
 * result is kept here, so the only shared state is the language and catalogue held by i18n, and a
 * call made after a language switch gives the new text. Placeholders such as %s and %d come back
 * unfilled, and many texts are fragments: filling them in and joining them to names or numbers is
 * left to the caller.
 */
#include "core/base/langue/messages.h"

#include "core/base/langue/i18n.h"

using i18n::_;

// Document, files and saving
std::string MsgLesCourbes() {
    // The lookup happens at the moment of the call. A caller that stores the string, in a static
    // table for instance, keeps the old language after a switch and has to call again. The result
    // is a temporary std::string, so a pointer taken from it with c_str() must not outlive the
    // full expression.
    return _("Les courbes");
}
std::string MsgLesFleches() {
    // The literal is the lookup key as well as the fallback text. Changing a single letter, accent
    // or space here makes it another message id, and the text then shows in French until the
    // catalogues carry the same spelling.
    return _("Les flêches");
}
std::string MsgLesCommentaires() {
    return _("Les commentaires");
}
std::string MsgLesAffichages() {
    return _("Les affichages");
}
std::string MsgLesLiaisonsCourbesEntrees() {
    return _("Les liaisons courbes/entrées");
}
std::string MsgLesConstantes() {
    return _("Les constantes");
}
std::string MsgLesFormulesDuTableur() {
    return _("Les formules du tableur");
}
std::string MsgLesFenetres() {
    return _("Les fenêtres");
}
std::string MsgLaFicheLettresGrecques() {
    return _("La fiche lettres grecques");
}
std::string MsgLeReglageDesAcquistions() {
    return _("Le réglage des acquistions");
}
std::string MsgLesMesuresAutomatiques() {
    return _("Les mesures automatiques");
}
// Same literal as MsgLeReglageDesAcquistions, hence the same message id: both functions give the
// same text in a given language. To word one of them differently, give it a literal of its own and
// a catalogue entry to match.
std::string MsgLeReglageDesAcquistions2() {
    return _("Le réglage des acquistions");
}
std::string MsgLaConsigneDuFrein() {
    return _("La consigne du frein");
}
std::string MsgFichierExisteEcraser() {
    return _("Le fichier existe déjà, voulez vous l'écraser");
}
std::string MsgErreurLorsCopie() {
    return _("Erreur lors de la copie");
}
std::string MsgErreurLorsCopieFichierVideo() {
    return _("Erreur lors de la copie du fichier video");
}
std::string MsgFichierEnregistreAvecSucces() {
    return _("Fichier enregistré avec succès.");
}
std::string MsgErreurLorsDeEnregistrement() {
    return _("Erreur lors de l'enregistrement.");
}
std::string MsgImpossibleDeLire() {
    return _("Impossible de lire:");
}
std::string MsgVoulezVousEnregistrerFichier() {
    return _("Voulez-vous enregistrer le fichier");
}
std::string MsgVoulezVousEnregistrerTravailPrecedent() {
    return _("Voulez-vous enregistrer le travail précédent ?");
}
std::string MsgExtensionFichierPasCorrecte() {
    return _("L'extension du fichier n'est pas correcte");
}
std::string MsgLeFichierExistePas() {
    // Holds one %s for the file name, which must be given as a C string if a printf-style function
    // fills it. A translation has to keep exactly one %s, because the argument list is fixed by
    // the caller and not by the text.
    return _("Le fichier %s n'existe pas");
}
std::string MsgLectureSeule() {
    // The leading space belongs to the text so that it can be appended directly to a name:
    // "essai.txt" gives "essai.txt (Lecture seule)". It is also part of the message id, so
    // trimming it would lose the translation.
    return _(" (Lecture seule)");
}
std::string MsgFiltreFichiersTexteTxtCsv() {
    // File dialog filter: the part before the bar is the label the user sees, the part after it
    // the patterns, separated by a semicolon. The whole string is one message id, so a translation
    // may change the label but must keep the bar and the patterns after it, or the dialog would
    // filter on the wrong thing.
    return _("Fichiers Texte (*.txt,*.csv)|*.txt;*.csv");
}
std::string MsgFiltreFichiersTexteCsv() {
    return _("Fichiers Texte (*.csv)|*.csv");
}
std::string MsgFiltreFichiersTexteTxt() {
    // Label and pattern pair for one extension. Filters of this form can be chained with another
    // bar between them, which works only if each translated piece still holds exactly one bar.
    return _("Fichiers Texte (*.txt)|*.txt");
}
std::string MsgAucuneCourbeSelectionnee() {
    return _("Aucune courbe sélectionnée");
}
std::string MsgImpossibleRecupererOptionsServeur() {
    return _("Impossible de récupérer les options sur le serveur");
}
std::string MsgFichierAideIntrouvable() {
    return _("Le fichier d'aide est introuvable");
}
// Start-up, windows and work plan
std::string MsgCreationDesManagersCOM() {
    return _("Création des managers COM");
}
std::string MsgChargementDuSkin() {
    return _("Chargement du skin");
}
std::string MsgCreationPlanTravail() {
    return _("Création du plan de travail");
}
std::string MsgNombreFenetresLimite() {
    // Ends with a space because the limit is appended after it: with 10 the message reads "Le
    // nombre de fenêtres est limité à 10". The number stays at the end in all languages, so a
    // translation must be worded to suit.
    return _("Le nombre de fenêtres est limité à ");
}
std::string MsgFenetreNumero() {
    return _("Fenêtre n°");
}
std::string MsgDejaCoursExecution() {
    // The %s stands at the start of the sentence in French; a translation may move it, since it is
    // the only argument.
    return _("%s est déjà en cours d'exécution");
}
std::string MsgVers() {
    return _("Vers. ");
}
std::string MsgMaximumMesuresAutoAtteint() {
    return _("Le maximum de fenêtres de mesures automatiques a été atteint");
}
// Acquisition and outputs
std::string MsgAcquisitionEnCours() {
    return _("Acquisition en cours...");
}
std::string MsgF10PourProlonger() {
    return _(" (F10 pour prolonger)");
}
std::string MsgAcquisitionTropRapideTe() {
    // Te is inserted through %s, so the caller must turn the number into text, with its unit if
    // wanted, before filling the message.
    return _("L'acquisition est trop rapide (Te=%s)");
}
std::string MsgNombrePointsPasseAutomatiquement() {
    // Takes two integers, the old count and then the new one: 1000 and 500 give "passe
    // automatiquement de 1000 à 500". Both placeholders are plain %d and are filled in order of
    // appearance, so a translation that names the new value first would swap the numbers without
    // any error.
    return _("Le nombre de points passe automatiquement de %d à %d");
}
std::string MsgTempsTotalPasseAutomatiquement() {
    // Same old-then-new order as the message on the number of points, but with %s: the two
    // durations arrive as text already formatted, which lets each carry its own unit.
    return _("Le temps total passe automatiquement de %s à %s");
}
std::string MsgDiminuerNombrePoints() {
    // The compiler joins the two adjacent literals into a single message id, so the break in the
    // source falls inside "ou bien" and the space after "ou" must stay. The line breaks shown to
    // the user are the \r\n pairs, and they too are part of the id.
    return _("Veuillez diminuer le nombre de points \r\nou augmenter la durée totale de l'acquisition \r\nou "
             "bien la valeur du Te.");
}
std::string MsgEntreeNumero() {
    return _("ENTREE n°");
}
std::string MsgAucune() {
    return _("Aucune");
}
std::string MsgExterne() {
    return _("Externe");
}
std::string MsgIntervalleEntiers() {
    // Both bounds are integers, the lower one first: 2 and 5000 give "2 à 5000". Only the linking
    // word is there to translate.
    return _("%d à %d");
}
std::string MsgPlageTe() {
    // The lower bound is a floating-point number in microseconds, shown with three decimals: 0.5
    // gives "0.500 µs à 1440 min". The width of 2 never pads, since three decimals already take at
    // least five characters. The upper bound of 1440 min, which is 24 hours, is written into the
    // text and does not follow any limit set elsewhere.
    return _("%2.3f µs à 1440 min");
}
std::string MsgPlageTeMax() {
    // Variant of MsgPlageTe with a variable upper bound. The arguments differ in type and order
    // matters: first a floating-point number of microseconds, then a string holding the maximum
    // with its unit. Swapping them in a translation would make a printf-style call read the wrong
    // types.
    return _("%2.3f µs à %s");
}
std::string MsgNbDePeriodes() {
    return _("Nb. de Périodes");
}
std::string MsgMinimum() {
    return _("Minimum");
}
std::string MsgEmissionImpossibleCourbeSelectionneeVide() {
    return _("Emission Impossible : La courbe sélectionnée est vide");
}
std::string MsgEmissionEnCours() {
    return _("Emission en cours...");
}
std::string MsgDefinirLorsProchaineAcquisition() {
    return _("A définir lors de la prochaine acquisition");
}
std::string MsgSelectionnerAppareilPourAcquisition() {
    return _("Vous devez sélectionner un appareil pour lancer l'acquisition");
}
std::string MsgLaValeurEstInvalide() {
    return _("La valeur %s est invalide");
}
std::string MsgPointAcquis() {
    return _("Point Acquis : %d");
}
std::string MsgNomAbscisseARenseigner() {
    return _("Le nom de l'abscisse doit préalablement être renseigné");
}
std::string MsgAbscisseInstrumenteeARenseigner() {
    return _("l'abscisse instrumentée doit préalablement être renseignée");
}
std::string MsgOrdonneeClavierNumero() {
    // Meant to be followed directly by a number, with no space between: 2 gives "Ordonnée clavier
    // n°2".
    return _("Ordonnée clavier n°");
}
// Serial instruments
std::string MsgVousDevezSelectionnerPortCommunication() {
    return _("Vous devez sélectionner un port de communication");
}
std::string MsgVousDevezSelectionnerAppareil() {
    return _("Vous devez sélectionner un appareil");
}
std::string MsgAppareilNonTrouveSurPort() {
    return _("L'appareil sélectionné n'a pas été trouvé sur ce port");
}
// Sensors and calibration
std::string MsgValeur() {
    return _("Valeur");
}
std::string MsgValeurAmplificationPasValide() {
    return _("La valeur de l'amplification n'est pas valide");
}
std::string MsgValeurDecalagePasValide() {
    return _("La valeur de décalage n'est pas valide");
}
std::string MsgAmplification() {
    return _("Amplification");
}
std::string MsgDecalage() {
    return _("Décalage");
}
std::string MsgNouveauCapteur() {
    return _("Nouveau capteur");
}
std::string MsgVoulezVousVraimentSupprimerCapteur() {
    return _("Voulez-vous vraiment supprimer le capteur ?");
}
std::string MsgVoulezVousAppliquerParametresDefaut() {
    return _("Voulez vous appliquer les paramètres par défaut ?");
}
std::string MsgChampNomCourbePasValide() {
    // The escaped quotes are ordinary characters of the message id, so a catalogue entry must
    // contain them too. The field name between them is fixed text, not a placeholder.
    return _("Le champ \"Nom Courbe\" n'est pas valide");
}
std::string MsgReglageBancDeChute() {
    // Two adjacent literals form one message of four lines; the space after "Source" at the end of
    // the first one separates it from "Cellule1". The four leading spaces of each setting are the
    // indentation seen by the user and belong to the id.
    return _("Pour utiliser le banc de chute, régler le déclenchement comme ci-dessous : \r\n    Source "
             "Cellule1\r\n    Sens descendant\r\n    Seuil -2 volt");
}
std::string MsgConditionsEtalonnage() {
    // One message id built from two literals, the space after "entrées" keeping the words apart.
    // It only states the two conditions; checking that the entered values differ and that the
    // measures are acquired and differ is up to the caller.
    return _("Pour valider l'étalonnage du capteur il est nécessaire que :\r\n   - Les deux valeurs entrées "
             "soient différentes\r\n   - Les deux mesures soient acquises et différentes");
}
std::string MsgSurCapteur() {
    // Spaces on both sides, so that it joins two names without more work: "EA0" and "pH" give "EA0
    // sur capteur pH". A translation has to keep both spaces.
    return _(" sur capteur ");
}
std::string MsgSurCanal() {
    return _(" sur canal ");
}
std::string MsgSurEntree() {
    return _(" sur entrée ");
}
std::string MsgCapteurInconnu() {
    return _("Capteur inconnu :");
}
std::string MsgInconnu() {
    return _("Inconnu");
}
std::string MsgDebitEnLitresParSeconde() {
    return _("Débit en L/s");
}
std::string MsgCO2EnPourcent() {
    // Ends with a bare percent sign. Use this label as plain text: passed as a printf-style format
    // string, the lone % would start an incomplete conversion.
    return _("CO2 en %");
}
std::string MsgPotentielEnVolts() {
    return _("Potentiel en V");
}
std::string MsgPH() {
    return _("pH");
}
std::string MsgValeursAcquisesIdentiques() {
    return _("Les deux valeurs acquises sont identiques, étalonnage impossible");
}
std::string MsgConductiviteEnMicroSiemens() {
    return _("Conductivité en µS/cm");
}
std::string MsgConductance() {
    return _("Conductance");
}
std::string MsgConductivite() {
    return _("Conductivité");
}
std::string MsgEntreesAnalogiques() {
    return _("Entrées Analogiques");
}
std::string MsgEA0() {
    // The eight names EA0 to EA7 are separate functions and separate message ids, not one text
    // with an index. Code that starts from an input number needs its own table or switch, and must
    // handle numbers outside 0 to 7 itself.
    return _("EA0");
}
std::string MsgEA1() {
    return _("EA1");
}
std::string MsgEA2() {
    return _("EA2");
}
std::string MsgEA3() {
    return _("EA3");
}
std::string MsgEA4() {
    return _("EA4");
}
std::string MsgEA5() {
    return _("EA5");
}
std::string MsgEA6() {
    return _("EA6");
}
std::string MsgEA7() {
    return _("EA7");
}
std::string MsgAmpli() {
    return _("Ampli");
}
std::string MsgOffset() {
    return _("Offset");
}
// Graphs, curves and display styles
std::string MsgPoint() {
    return _("Point");
}
std::string MsgOrdonneeSecondaire() {
    return _("Ordonnée secondaire");
}
std::string MsgOrdonneePrincipale() {
    return _("Ordonnée principale");
}
std::string MsgAbscisse() {
    return _("Abscisse");
}
std::string MsgTrait() {
    return _("Trait");
}
std::string MsgTraitAvecRond() {
    return _("Trait avec rond");
}
std::string MsgTraitAvecCroix() {
    return _("Trait avec croix");
}
std::string MsgRond() {
    return _("Rond");
}
std::string MsgCroix() {
    return _("Croix");
}
std::string MsgHistogramme() {
    return _("Histogramme");
}
std::string MsgPalier() {
    return _("Palier");
}
std::string MsgSpectre() {
    return _("Spectre");
}
std::string MsgPalierRelie() {
    return _("Palier relié");
}
std::string MsgGlisserUneCourbeIci() {
    return _("Glisser une courbe ici...");
}
std::string MsgVar() {
    return _("Var");
}
std::string MsgPoints() {
    // Differs from MsgPoints2 by its leading space, which makes it a separate message id with its
    // own translation. This one follows a number, as in "250 Points"; the other stands alone.
    return _(" Points");
}
std::string MsgProprietesDe() {
    return _("Propriétés de ");
}
std::string MsgVoulezVousSupprimerCourbe() {
    return _("Voulez vous supprimer la courbe :");
}
std::string MsgVoulezVousSupprimerCourbes() {
    return _("Voulez vous supprimer ces courbes ?");
}
std::string MsgVoulezVousSupprimerScalaire() {
    return _("Voulez vous supprimer le scalaire :");
}
std::string MsgVoulezVousSupprimerScalaires() {
    return _("Voulez vous supprimer ces scalaires");
}
std::string MsgMesureX() {
    return _("MesureX");
}
std::string MsgMesureY() {
    return _("MesureY");
}
std::string MsgSuffixeS() {
    // The suffix goes through the catalogue like any other text, so a name built with it can
    // depend on the language. Comparing a stored name with a freshly built one is reliable only if
    // both were made in the same language.
    return _("_S");
}
std::string MsgSuffixeP() {
    return _("_P");
}
std::string MsgErreurFctGraphiqueLigne() {
    return _("Erreur dans TFctGraphique.Ligne : 1");
}
std::string MsgDroite1() {
    return _("Droite1");
}
std::string MsgDroite2() {
    return _("Droite2");
}
std::string MsgDroite3() {
    return _("Droite3");
}
std::string MsgPointEquivalence() {
    return _("Point d'équivalence :");
}
std::string MsgPHEquivalent() {
    return _("pH équivalent");
}
std::string MsgVolumeEquivalent() {
    return _("Volume équivalent");
}
std::string MsgTangenteDe() {
    return _("Tangente de ");
}
std::string MsgEquationTangenteLineaire() {
    return _("La tangente a pour équation y = ax+b :");
}
std::string MsgEquationTangenteLog() {
    return _("La tangente a pour équation y = a*log(x)+b :");
}
std::string MsgCourbes() {
    return _("Courbes");
}
std::string MsgLeNomExisteDeja() {
    // One %s, for the name that is already taken. The name is inserted as it stands, without
    // quotes around it.
    return _("Le nom %s existe déjà");
}
std::string MsgEffacerTousLesNoms() {
    return _("Effacer tous les noms ?");
}
// Processing windows
std::string MsgStop() {
    return _("Stop");
}
std::string MsgDepart() {
    return _("Départ");
}
std::string MsgDeriveeDe() {
    // No space at the end, unlike MsgDeriveeSecondeDe: the caller has to put one before the curve
    // name, otherwise "Dérivée de" and "U1" give "Dérivée deU1".
    return _("Dérivée de");
}
std::string MsgDeriveeSecondeDe() {
    return _("Dérivée Seconde de ");
}
std::string MsgInterpolationDe() {
    // Like MsgDeriveeDe, this prefix has no trailing space, while MsgCreteDe, MsgFiltrageDe and
    // MsgLissageDe have one. Code that treats these prefixes alike must allow for the difference.
    return _("Interpolation de");
}
std::string MsgCreteDe() {
    return _("Crête de ");
}
std::string MsgPasAssezPoint() {
    return _("Il n'y a pas assez de point");
}
std::string MsgFiltrageDe() {
    return _("Filtrage de ");
}
std::string MsgIntegraleDe() {
    return _("Intégrale de ");
}
std::string MsgLissageDe() {
    return _("Lissage de ");
}
std::string MsgGlisserCourbeSourceIci() {
    return _("Glisser la courbe source ici...");
}
std::string MsgGlisserCourbeDestinationIci() {
    return _("Glisser la courbe destination ici...");
}
std::string MsgUtiliserCommeDestination() {
    return _("Voulez-vous vraiment utiliser %s comme destination ?");
}
std::string MsgValeurMin() {
    return _("Valeur min = ");
}
std::string MsgValeurMax() {
    return _("Valeur max = ");
}
// Differential equations
std::string MsgCoefficientsABNonNuls() {
    return _("Les coefficients a et b ne peuvent être nuls");
}
std::string MsgCoefficientANonNul() {
    return _("Le coefficient a ne peut être nul");
}
std::string MsgBornesMinMaxIdentiques() {
    return _("Les bornes min et max ne peuvent être identiques");
}
std::string MsgChampsVides() {
    return _("Les champs ne peuvent pas être vides");
}
std::string MsgEquationDifferentielle() {
    return _("Equation Différentielle");
}
std::string MsgSolution() {
    return _("Solution");
}
std::string MsgNomSolutionX() {
    return _("Solution_X");
}
std::string MsgSolutionDerivee() {
    return _("Solution Dérivée");
}
std::string MsgNomSolutionX2() {
    return _("Solution_X");
}
std::string MsgPremierOrdreLineaire() {
    return _("Premier ordre linéaire");
}
std::string MsgSecondOrdreLineaire() {
    return _("Second ordre linéaire");
}
std::string MsgVanDerPol() {
    return _("Van der Pol");
}
std::string MsgSecondOrdreAvecSeuil() {
    return _("Second Ordre avec Seuil");
}
std::string MsgEchelon() {
    return _("Echelon");
}
std::string MsgRampe() {
    return _("Rampe");
}
std::string MsgSinus() {
    return _("Sinus");
}
std::string MsgCosinus() {
    return _("Cosinus");
}
// Modelling
std::string MsgModeleDe() {
    return _("Modèle de ");
}
std::string MsgModele() {
    return _("Modèle");
}
std::string MsgNbHarmonique() {
    return _("Nb. harmonique");
}
std::string MsgDegreDuPolynome() {
    return _("Degré du polynôme");
}
std::string MsgPasAssezPoint2() {
    return _("Il n'y a pas assez de point");
}
std::string MsgModelisationPasPuConverger() {
    return _("La modélisation n'a pas pu converger");
}
std::string MsgEcartType() {
    // Ends at the equals sign without a space; the caller adds the separator and the formatted
    // value.
    return _("Ecart Type =");
}
std::string MsgCm() {
    return _("Cm =");
}
std::string MsgCoefficientDeCorrelation() {
    return _("Coefficient de Corrélation =");
}
std::string MsgChampPasValide() {
    return _("Le champ %s n'est pas valide");
}
std::string MsgNouvelleCourbeModele() {
    return _("A la prochaine modélisation une autre courbe \"Modèle\" sera créée");
}
std::string MsgArgument() {
    // i18n::_ receives the text alone, with no context, so a French word has a single translation
    // per catalogue wherever it is shown. A second meaning needs a different French literal.
    return _("Argument");
}
// Fourier analysis and synthesis
std::string MsgSyntheseSimplifiee() {
    return _("Synthèse\r\nsimplifiée");
}
std::string MsgSyntheseSinusCosinus() {
    // The \r\n pairs split the caption into four lines. A translation chooses its own breaks, but
    // more or longer lines need more room where the caption is shown.
    return _("Synthèse\r\nsur spectres\r\nsérie Sinus et\r\nsérie Cosinus");
}
std::string MsgSyntheseAmplitudeArgument() {
    return _("Synthèse\r\nsur spectres\r\nd'amplitude\r\net d'argument");
}
std::string MsgCreationSignalParSynthese() {
    return _("Création\r\nd'un signal\r\npar\r\nSynthèse");
}
std::string MsgFrequence() {
    return _("Fréquence");
}
std::string MsgNomSSinus() {
    return _("S_Sinus");
}
std::string MsgNomSCosinus() {
    return _("S_Cosinus");
}
std::string MsgNomSPuissance() {
    return _("S_Puissance");
}
std::string MsgNomSAmplitude() {
    return _("S_Amplitude");
}
std::string MsgNomSArgument() {
    return _("S_Argument");
}
std::string MsgStatistiqueDe() {
    return _("Statistique de ");
}
std::string MsgSyntheseDe() {
    return _("Synthèse de ");
}
std::string MsgTemps() {
    return _("Temps");
}
std::string MsgAmplitudeDe() {
    return _("Amplitude de ");
}
std::string MsgArgumentDe() {
    return _("Argument de ");
}
std::string MsgSerieSinusDe() {
    return _("Série Sinus de ");
}
std::string MsgSerieCosinusDe() {
    return _("Série Cosinus de ");
}
std::string MsgNouvelleAmplitude() {
    return _("Nouvelle amplitude");
}
std::string MsgSyntheseDe2() {
    // This text and the ones of MsgSyntheseDe, MsgSyntheseDe3 and MsgSyntheseDe4 are one message
    // id, so a single catalogue entry serves the four functions.
    return _("Synthèse de ");
}
std::string MsgSyntheseDe3() {
    return _("Synthèse de ");
}
std::string MsgSyntheseDe4() {
    return _("Synthèse de ");
}
// Video study
std::string MsgImageSurNombre() {
    // Integers in the order current image, then total: 3 and 25 give "Image 3/25". Whether
    // counting starts at 0 or 1 depends on the value passed in.
    return _("Image %d/%d");
}
std::string MsgSequenceVideo() {
    return _("Séquence vidéo - %s");
}
std::string MsgFichierNonTrouve() {
    return _("(fichier non trouvé)");
}
std::string MsgImagesParSeconde() {
    // %d takes an integer only, so a fractional rate such as 29.97 must be rounded and converted
    // before formatting; passing a double to a printf-style function here is undefined behaviour.
    return _("%d images/s");
}
std::string MsgTerminerLaSelectionManuelle() {
    return _("Terminer la sélection manuelle");
}
std::string MsgSelectionManuelleDesPoints() {
    return _("Sélection manuelle des points");
}
std::string MsgTerminerLaSelection() {
    return _("Terminer la sélection");
}
std::string MsgSelectionDesPoints() {
    return _("Sélection des points");
}
std::string MsgSelectionAutoMouvementRelatif() {
    return _("La sélection automatique des points ne fonctionne pas en mouvement relatif");
}
std::string MsgInterrompreLaDetection() {
    return _("Interrompre la détection");
}
std::string MsgEchelleNonValide() {
    return _("Echelle non valide");
}
std::string MsgMouvementX() {
    return _("Mouvement X");
}
std::string MsgMouvementY() {
    return _("Mouvement Y");
}
// Notes sheet
std::string MsgImpressionFeuilleNotes() {
    return _("Impression de la feuille de notes");
}
std::string MsgModifie() {
    return _("Modifié");
}
std::string MsgRemplacer() {
    return _("Remplacer %s");
}
std::string MsgLigneColonne() {
    // Each number is right-aligned on at least three characters, which keeps the text from
    // shifting as the cursor moves: 7 and 12 give "Ligne:   7 Col:  12". Larger numbers are not
    // cut, so 1234 simply widens the text.
    return _("Ligne: %3d Col: %3d");
}
std::string MsgToutSupprimer() {
    return _("Tout supprimer");
}
std::string MsgConfirmerLeRemplacement() {
    return _("Confirmer le remplacement");
}
std::string MsgChaineNonTrouvee() {
    return _("Chaîne non trouvée");
}
// Spreadsheet and constants
std::string MsgTableur() {
    return _("Tableur");
}
std::string MsgPlusInfinie() {
    // Display text for an unbounded value, with a space after the sign and a wording that can
    // change with the language. Code that reads such a field back must compare with this
    // function's result, as it does not parse as a number.
    return _("+ Infinie");
}
std::string MsgMoinsInfinie() {
    return _("- Infinie");
}
std::string MsgConfirmerEffacementDesValeurs() {
    return _("Confirmer l'effacement des valeurs");
}
std::string MsgConfirmerSuppressionCellulesSelectionnees() {
    return _("Confirmer la suppression des cellules sélectionnées");
}
std::string MsgVoulezVousSupprimerAbscissesAssociees() {
    return _("Voulez vous supprimer les abscisses associées");
}
std::string MsgValeurIncorrecte() {
    return _("Valeur %s incorrecte");
}
std::string MsgCetteConstanteExisteDeja() {
    return _("Cette constante existe déjà");
}
std::string MsgImpossibleDeLaRenommer() {
    return _("impossible de la renommer");
}
std::string MsgPoints2() {
    return _("Points");
}
std::string MsgLaValeurDeEstDe() {
    // Begins with a line break and ends with a space, so several results can be chained: fill %s
    // with the name, append the value, then repeat for the next one. Each result then starts on
    // its own line.
    return _("\r\nLa valeur de %s est de : ");
}
std::string MsgAjouterCesValeursConstantes() {
    // Closing question for several values; its leading line break puts it under the lines built
    // with MsgLaValeurDeEstDe. MsgAjouterCetteValeurConstantes is the singular form, and the
    // caller picks one by the number of values.
    return _("\r\nVoulez-vous ajouter ces valeurs à la liste des constantes ?");
}
std::string MsgAjouterCetteValeurConstantes() {
    return _("\r\nVoulez-vous ajouter cette valeur à la liste des constantes ?");
}
// Chronometer and logic inputs
std::string MsgDeclencheLeChronometreSur() {
    return _("Déclenche le chronomètre sur...");
}
std::string MsgCompteLesFrontsMontants() {
    return _("Compte les fronts montants");
}
std::string MsgFrontMontant() {
    return _("front montant");
}
std::string MsgOui() {
    return _("oui");
}
std::string MsgFrontDescendant() {
    return _("front descendant");
}
std::string MsgArreteLeChronometreSur() {
    return _("Arrête le chronomètre sur...");
}
std::string MsgCompteLesFrontsDescendant() {
    return _("Compte les fronts descendant");
}
std::string MsgEnCours() {
    return _("En Cours...");
}
// Units and time units
std::string MsgNouvelleUnite() {
    return _("Nouvelle unité");
}
std::string MsgVoulezVousVraimentSupprimerUnite() {
    return _("Voulez-vous vraiment supprimer cette unité ?");
}
std::string MsgVoulezVousAppliquerParametresDefaut2() {
    // Without a space before the question mark, this is a different message id from
    // MsgVoulezVousAppliquerParametresDefaut. The catalogues need an entry for each, and
    // translating one leaves the other in French.
    return _("Voulez vous appliquer les paramètres par défaut?");
}
std::string MsgUniteMinute() {
    // Bare form of the unit, distinct from the spaced " min " of MsgUniteMinuteEspacee: the spaces
    // make two message ids, each translated separately.
    return _("min");
}
std::string MsgUniteHeure() {
    return _("heure");
}
std::string MsgUniteJour() {
    return _("jour");
}
std::string MsgUniteAnnee() {
    return _("année");
}
std::string MsgUniteSiecle() {
    return _("siècle");
}
std::string MsgUniteHeureEspacee() {
    // The three spaced units build a compound duration by plain concatenation: 2, " h ", 5, " min
    // ", 30 and " s " give "2 h 5 min 30 s " with a trailing space. The caller trims it if it
    // matters.
    return _(" h ");
}
std::string MsgUniteMinuteEspacee() {
    return _(" min ");
}
std::string MsgUniteSecondeEspacee() {
    return _(" s ");
}
std::string MsgUniteSeconde() {
    // Space before but none after, for a single value that ends the text: 1.5 gives "1.5 s". The
    // units from milliseconds to nanoseconds follow the same pattern, and none of them converts
    // the number, which must already be in the unit chosen.
    return _(" s");
}
std::string MsgUniteMilliseconde() {
    return _(" ms");
}
std::string MsgUniteMicroseconde() {
    return _(" µs");
}
std::string MsgUniteNanoseconde() {
    return _(" ns");
}
// Options and password
std::string MsgMotDePasseIncorrect() {
    return _("Mot de passe incorrect");
}
std::string MsgPremiereSaisie() {
    return _("Première saisie");
}
std::string MsgSecondeSaisie() {
    return _("Seconde saisie");
}
std::string MsgSaisiesDifferentes() {
    return _("Les deux saisies sont différentes. Mot de passe non modifié");
}
std::string MsgMotDePasseVide() {
    return _("Le mot de passe ne doit pas être vide");
}
std::string MsgMotDePasseNonModifie() {
    return _("Mot de passe non modifié");
}
std::string MsgAvance() {
    return _("Avancé...");
}
// Button bar
std::string MsgNouveau() {
    return _("Nouveau");
}
std::string MsgOuvrir() {
    return _("Ouvrir");
}
std::string MsgOuvrirFichier() {
    return _("Ouvrir fichier");
}
std::string MsgImportExport() {
    return _("Import/Export");
}
std::string MsgImporterExporterUnFichier() {
    return _("Importer/Exporter un fichier");
}
std::string MsgEnregistrer() {
    return _("Enregistrer");
}
std::string MsgEnregistrerFichier() {
    return _("Enregistrer fichier");
}
std::string MsgEnregistrerSous() {
    return _("Enregistrer sous...");
}
std::string MsgImprimer() {
    return _("Imprimer");
}
std::string MsgAVI() {
    return _("AVI");
}
std::string MsgLectureDeSequencesAVI() {
    return _("Lecture de séquences AVI");
}
std::string MsgCalcul() {
    return _("Calcul");
}
std::string MsgAfficherFeuilleCalculs() {
    return _("Afficher la feuille de calculs");
}
std::string MsgTableur2() {
    return _("Tableur");
}
std::string MsgModelisation() {
    return _("Modélisation");
}
std::string MsgMesuresAuto() {
    return _("Mesures Auto");
}
std::string MsgMesuresAutomatiques() {
    return _("Mesures Automatiques");
}
std::string MsgCopieGraphique() {
    return _("Copie graphique");
}
std::string MsgCopieBureauVersPressePapiers() {
    return _("Copie du bureau vers le presse-papiers");
}
std::string MsgOptions() {
    return _("Options");
}
std::string MsgAfficheBoiteOptionsPirox() {
    return _("Affiche la boîte options de Pirox");
}
std::string MsgAcquisition() {
    return _("Acquisition");
}
std::string MsgEmission() {
    return _("Emission");
}
std::string MsgLancerEmission() {
    return _("Lancer l'émission");
}
std::string MsgNouvelleFenetreGraphique() {
    return _("Nouvelle fenêtre graphique");
}
std::string MsgAfficheurs2() {
    return _("Afficheurs");
}
std::string MsgAfficheursNumeriques() {
    return _("Afficheurs numériques");
}
std::string MsgFeuilleDeNotes() {
    return _("Feuille de notes");
}
std::string MsgMosaique() {
    return _("Mosaïque");
}
std::string MsgAide() {
    return _("Aide");
}
// Physiology
std::string MsgVO2CumuleDe() {
    return _("VO2 cumulé de ");
}
std::string MsgVO2CumuleImpossible() {
    // Contains a bare percent sign at the end, so show it as it is and do not use it as a
    // printf-style format.
    return _("Le calcul du VO2 cumulé n'est possible que sur une courbe d'O2 en %");
}
std::string MsgConsommationMoyenneO2() {
    return _("Consommation moyenne O2");
}
std::string MsgConsommationMoyenneO2QO2() {
    // The value is appended after the trailing space and must already be in L/min, since the unit
    // is fixed inside the sentence.
    return _("La consommation moyenne d'O2 (QO2) en L/min est de ");
}
std::string MsgIntensiteRespiratoire() {
    return _("Intensité respiratoire");
}
std::string MsgVAirCumuleDe() {
    return _("VAir cumulé de ");
}
std::string MsgFrequenceRespiratoireDe() {
    return _("Fréquence respiratoire de ");
}
std::string MsgFrequenceRespiratoireMoyenneCpm() {
    return _("Fréquence respiratoire moyenne (en cpm)");
}
std::string MsgVolume() {
    return _("Volume");
}
std::string MsgVO2Max() {
    return _("VO2Max");
}
std::string MsgVO2MaxDe() {
    return _("VO2Max de ");
}
std::string MsgVO2MaxEnMin() {
    return _("VO2Max (en L/min)");
}
std::string MsgConsommationO2() {
    return _("Consommation O2");
}
std::string MsgFrequenceCardiaque() {
    return _("Fréquence cardiaque");
}
std::string MsgCourbeBienEteCreer() {
    return _("La courbe a bien été créer.");
}
std::string MsgFrequenceCardiaqueMoyenneBpm() {
    return _("Fréquence cardiaque moyenne (en bpm)");
}
std::string MsgFrequenceCardiaqueDe() {
    return _("Fréquence cardiaque de ");
}
// Common words
std::string MsgModifier() {
    return _("Modifier");
}
std::string MsgQuitter() {
    return _("Quitter");
}
std::string MsgAnnuler() {
    return _("Annuler");
}
std::string MsgEn() {
    // A linking word with no spaces around it; the caller adds them when joining it to a quantity
    // and its unit.
    return _("en");
}
std::string MsgNon() {
    return _("Non");
}
std::string MsgTerminer() {
    return _("Terminer");
}
std::string MsgSuivant() {
    return _("Suivant");
}
std::string MsgOK() {
    return _("OK");
}
std::string MsgAfficheurs() {
    return _("Afficheurs");
}
// Serializer
std::string MsgErrorOutputtingProperty() {
    // The message id is in English here, so when no translation is found the user sees this
    // English text, even with French in force. The property name goes after the trailing space.
    return _("Error Outputting for property ");
}
std::string MsgRTTINonCharge() {
    return _("RTTI non chargé.");
}
// Companion program
std::string MsgProgrammeCourbesNonLance() {
    return _("Corvalin n'est pas lancé.");
}
