// Property tables of the object XML test classes.
#include "tests/core/xml_objets.h"

namespace xmltest {

// Describes the test classes to the XML engines and fills one object with sample values. Each
// StaticClassInfo keeps its table in a local static, built on the first call and shared from then
// on, and links it to the parent's table so that inherited properties are found. Properties are
// written in table order, so reordering entries changes the text that the byte-exact fixtures
// expect. The registrations at the end let a reader go from a TYPE name to a class.
const TClasseInfo& TParametreFenetre::StaticClassInfo() {
    using P = TProp<TParametreFenetre>;
    // Height is bound to its accessors and not to the member: a direct binding would bypass
    // GetHeight, and the nested-error test would get no exception.
    static const TClasseInfo info("TParametreFenetre", &TClassSauvegarde::StaticClassInfo(),
                                  FabriqueDe<TParametreFenetre>,
                                  {
                                      P::Entier("Top", &TParametreFenetre::Top),
                                      P::Entier("Left", &TParametreFenetre::Left),
                                      P::Acces("Height", tkInteger, "Integer", &TParametreFenetre::GetHeight,
                                               &TParametreFenetre::SetHeight),
                                      P::Entier("Width", &TParametreFenetre::Width),
                                      P::Booleen("Visible", &TParametreFenetre::Visible),
                                      P::ChaineLarge("Data", &TParametreFenetre::Data),
                                  });
    return info;
}

const TClasseInfo& TItemTest::StaticClassInfo() {
    using P = TProp<TItemTest>;
    static const TClasseInfo info(
        "TItemTest", &TCollectionItem::StaticClassInfo(), FabriqueDe<TItemTest>,
        {P::ChaineLarge("Nom", &TItemTest::Nom), P::Reel("Poids", &TItemTest::Poids)});
    return info;
}

const TClasseInfo& TItemSpecial::StaticClassInfo() {
    using P = TProp<TItemSpecial>;
    // Nom and Poids come from the parent table; repeating them here would list them twice.
    static const TClasseInfo info("TItemSpecial", &TItemTest::StaticClassInfo(), FabriqueDe<TItemSpecial>,
                                  {P::Entier("Couleur", &TItemSpecial::Couleur)});
    return info;
}

const TClasseInfo& TObjetTest::StaticClassInfo() {
    using P = TProp<TObjetTest>;
    static const std::vector<std::string> styles = {"fsBold", "fsItalic", "fsUnderline"};
    // The names of Option follow the values of TEF_Option, from EF_Aucune 0 to EF_Autre 2, and
    // must change with the enum. NomSoft is listed although the engines skip its kind, which the
    // tests check.
    static const TClasseInfo info(
        "TObjetTest", &TClassSauvegarde::StaticClassInfo(), FabriqueDe<TObjetTest>,
        {
            P::Entier("Entier", &TObjetTest::Entier),
            P::Int64("Grand", &TObjetTest::Grand),
            P::Champ("Caractere", tkChar, "Char", &TObjetTest::Caractere),
            P::Champ("CaractereLarge", tkWChar, "WideChar", &TObjetTest::CaractereLarge),
            P::Champ("Option", tkEnumeration, "TEF_Option", &TObjetTest::Option,
                     {"EF_Aucune", "EF_Option", "EF_Autre"}),
            P::Booleen("Visible", &TObjetTest::Visible),
            P::Champ("Styles", tkSet, "TFontStyles", &TObjetTest::Styles, styles),
            P::Champ("StylesVides", tkSet, "TFontStyles", &TObjetTest::StylesVides, styles),
            P::Reel("Valeur", &TObjetTest::Valeur),
            P::Reel("Manquant", &TObjetTest::Manquant),
            P::Reel("Infini", &TObjetTest::Infini),
            P::Reel("Enorme", &TObjetTest::Enorme),
            P::Reel("Petit", &TObjetTest::Petit),
            P::Champ("Court", tkString, "ShortString", &TObjetTest::Court),
            P::Champ("Ansi", tkLString, "AnsiString", &TObjetTest::Ansi),
            P::ChaineLarge("Texte", &TObjetTest::Texte),
            P::Champ("Variante", tkVariant, "Variant", &TObjetTest::Variante),
            P::Champ("NomSoft", tkUString, "UnicodeString", &TObjetTest::NomSoft),
            P::Objet("Lignes", "TStringList", &TObjetTest::Lignes),
            P::Objet("Fenetre", "TParametreFenetre", &TObjetTest::Fenetre),
            P::Objet("Absent", "TParametreFenetre", &TObjetTest::Absent),
            P::Objet("Items", "TCollection", &TObjetTest::Items),
            P::Objet("Vide", "TCollection", &TObjetTest::Vide),
        });
    return info;
}

// StylesVides, Absent and Vide stay empty, so the writer also meets an empty set, a null object
// and a collection without items.
void TObjetTest::Remplit() {
    Entier = -42;
    // This is 2^53 + 1, which a double cannot hold: a conversion through floating point would give
    // back 9007199254740992.
    Grand = 9007199254740993;
    Caractere = 'A';
    CaractereLarge = u'\u20AC';
    Option = EF_Option;
    Visible = false;
    Styles = 0b101;
    StylesVides = 0;
    Valeur = 0.5;
    Manquant = std::nan("");
    Infini = -INFINITY;
    Enorme = 1e20;
    Petit = 1.5e-6;
    Court = "abc";
    Ansi = "été";
    Texte = "si(a<b;1;2) & co";
    Variante = "12.5";
    NomSoft = "Pirox";
    Lignes.Lignes = {"un", "deux", "trois"};
    Fenetre.Top = 1;
    Fenetre.Left = 2;
    Fenetre.Height = 3;
    Fenetre.Width = 4;
    Fenetre.Visible = false;
    Fenetre.Data = "<b>gras</b>";
    // Without this, a second call would add two more items.
    Items.Clear();
    auto* a = static_cast<TItemTest*>(Items.Add());
    a->Nom = "premier";
    a->Poids = 1.25;
    // The collection is declared for TItemTest, so this derived item forces a reader to take the
    // class from TYPE.
    auto* b = static_cast<TItemSpecial*>(Items.AjouteItem(TItemSpecial::StaticClassInfo()));
    b->Nom = "second";
    b->Poids = std::nan("");
    b->Couleur = 255;
}

const TClasseInfo& TNoms::StaticClassInfo() {
    using P = TProp<TNoms>;
    static const TClasseInfo info("TNoms", &TClassSauvegarde::StaticClassInfo(), FabriqueDe<TNoms>,
                                  {P::ChaineLarge("Nom", &TNoms::Nom), P::ChaineLarge("Noms", &TNoms::Noms),
                                   P::Booleen("SortieActive", &TNoms::SortieActive)});
    return info;
}

namespace {
// These run during static initialization, which works in whatever order because StaticClassInfo
// builds its table on demand. TObjetTest and TNoms are absent since the tests construct them
// directly.
TEnregistreClasse r1(TItemTest::StaticClassInfo());
TEnregistreClasse r2(TItemSpecial::StaticClassInfo());
TEnregistreClasse r3(TParametreFenetre::StaticClassInfo());
} // namespace

} // namespace xmltest
