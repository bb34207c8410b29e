// Line of the program's test script hook for the smart sensors' calibration windows (see
// app/main/scriptpanneau.h):
//   "etalonnage-q7": reports "etalonnage-q7 <window> | <caption> | <display's title> | <value shown> |
//     k <conductimeter coefficient of the card, IAcquisition.Get_k_KRZ(0)>" for the shown window
//     (its object name, "FicheEtalonnageKRZ_Q7"...), or "etalonnage-q7 absent | k <coefficient>".
//   "etalonnage-q7 etalonner", "etalonnage-q7 fermer": clicks that window's "Etalonner" or "Fermer"
//     ("etalonnage-q7 <word> : absent" without a shown window).
//     Its controls (EditTampon, NumericEditPoids, bsSkinEditValeurEtalon, CaseMasquerBoite, the
//     buttons bsSkinButton1 "Etalonner" and bsSkinButton3 "Fermer") serve "controle" and "clic" lines.
#pragma once

#include <ostream>
#include <string>

bool ExecuteLigneEtalonnageQ7(const std::string& action, const std::string& reste, std::ostream& sortie);
