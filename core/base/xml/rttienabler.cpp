/*
 * Binds an engine to one object and carries its properties to and from text through the accessors
 * of the class description. SetRTTIObject comes first: it fills props with the properties that
 * pass the kind filter, under upper-case names, and objs with one child engine per class property,
 * so binding a root also binds the objects beneath it. PropertyValue and SetPropertyValue then
 * look the name up in props and convert by kind. Floating texts pass through the current decimal
 * separator both ways, an empty one standing as NAN.
 */
#include "core/base/xml/rttienabler.h"

#include "core/base/texte/flottant.h"
#include "core/base/texte/general.h"
#include "core/base/xml/textexml.h"
#include "shared/runtime.h"
#include "shared/safearray.h"

#include <charconv>

namespace {

bool TexteEnEntier(std::string_view texte, int64_t& v) {
    std::string_view t = textexml::Trim(texte);
    const char* d = t.data();
    const char* f = t.data() + t.size();
    // from_chars does not accept a leading plus sign, so it is stepped over here.
    if (d != f && *d == '+') ++d;
    if (d == f) return false;
    auto r = std::from_chars(d, f, v, 10);
    // Both tests are needed: 12a parses as 12 but stops before the end, and a number beyond 64
    // bits reports a range error.
    return r.ec == std::errc() && r.ptr == f;
}

int IndexIdentifiant(const TPropInfo& p, std::string_view nom) {
    for (size_t k = 0; k < p.Identifiants.size(); ++k)
        if (textexml::EgalSansCasseAscii(p.Identifiants[k], nom)) return static_cast<int>(k);
    return -1;
}

// Conversion of a non-empty text by the property's kind; false when the text does not fit.
bool Convertit(const TPropInfo& p, std::string& texte, TValeurPropriete& v) {
    switch (p.Kind) {
    case tkInteger:
    case tkInt64:
    case tkChar:
    case tkWChar: {
        int64_t n = 0;
        // Min and Max come from the field's C++ type, so a value that passes fits the later cast
        // in DepuisValeur: 300 is refused for an 8-bit unsigned field.
        if (!TexteEnEntier(texte, n) || n < p.Min || n > p.Max) return false;
        v = n;
        return true;
    }
    case tkEnumeration: {
        int k = IndexIdentifiant(p, textexml::Trim(texte));
        if (k < 0) return false;
        v = int64_t{k};
        return true;
    }
    case tkSet: {
        std::string_view t = textexml::Trim(texte);
        if (!t.empty() && t.front() == '[') t.remove_prefix(1);
        if (!t.empty() && t.back() == ']') t.remove_suffix(1);
        // The brackets are optional. With identifiers A, B and C, the text [A,C] sets bits 0 and 2
        // and gives 5; an empty list gives 0, and one unknown member rejects the whole text.
        int64_t masque = 0;
        while (!textexml::Trim(t).empty()) {
            size_t virgule = t.find(',');
            std::string_view membre = textexml::Trim(t.substr(0, virgule));
            int k = IndexIdentifiant(p, membre);
            // Bit 63 is the sign of int64_t, so 62 is the last usable member index.
            if (k < 0 || k >= 63) return false;
            masque |= int64_t{1} << k;
            if (virgule == std::string_view::npos) break;
            t.remove_prefix(virgule + 1);
        }
        v = masque;
        return true;
    }
    case tkFloat:
        try {
            v = StrToFloatPointOuVirgule(texte);
            return true;
        } catch (const EConvertError&) {
            return false;
        }
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
    case tkVariant:
        v = texte;
        return true;
    default:
        return false;
    }
}

} // namespace

void TRTTIEnabler::SetRTTIObject(TPersistent* Value) {
    ftagclasstype = "nil";
    if (!Value) {
        if (ftag.empty()) ftag = "NULL";
        return;
    }
    // Without a tag set beforehand, the class name less its first letter is used: TPersistent
    // gives Persistent.
    if (ftag.empty()) ftag = Value->ClassName().substr(1);
    ftagclasstype = Value->ClassName();
    if (!QCache) {
        QCache = create();
        // The kind filter is copied when the cache is made and applied to the properties below, so
        // SetFindTypes must be called before binding; a later change does not reach an existing
        // cache or children.
        QCache->ffindTypes = ffindTypes;
    }
    objs.clear();
    props.clear();
    fobj = Value;
    listeExiste = true;
    for (const TPropInfo* p : Value->ClassInfo().Proprietes()) {
        // With the default filter, bits 1 to 17 are set, so a tkUString property (bit 18) is left
        // out of both lists.
        if (!(ffindTypes & TypeKindBit(p->Kind))) continue;
        std::string nom = textexml::MajusculesAscii(p->Nom);
        if (p->Kind == tkClass) {
            std::unique_ptr<TRTTIEnabler> enfant = create();
            enfant->ffindTypes = ffindTypes;
            TPersistent* valeur = std::get<TPersistent*>(p->Lire(*Value));
            // A null object still gets its child engine, with class type nil and no properties, so
            // objs keeps an entry for each class property in props.
            enfant->SetRTTIObject(valeur);
            enfant->ftagclasstype = valeur ? valeur->ClassName() : "nil";
            // Set after the child's binding, which has just named it from its class: a nested
            // object is tagged by its property name.
            enfant->ftag = nom;
            objs.emplace_back(nom, std::move(enfant));
        }
        props.emplace_back(std::move(nom), p);
    }
}

TRTTIEnabler& TRTTIEnabler::Cache() {
    if (!QCache) {
        QCache = create();
        QCache->ffindTypes = ffindTypes;
    }
    return *QCache;
}

// The index runs from 0 to propertyCount() - 1. Outside that range at() throws std::out_of_range,
// also for a negative index, which turns into a huge size_t.
std::string TRTTIEnabler::propertynames(int index) const {
    return props.at(static_cast<size_t>(index)).first;
}

TTypeKind TRTTIEnabler::propertyTypes(int index) const {
    return props.at(static_cast<size_t>(index)).second->Kind;
}

std::string TRTTIEnabler::propertyVarTypes(int index) const {
    return props.at(static_cast<size_t>(index)).second->NomType;
}

// The first match wins, and ancestors' properties come first, so a name declared again in a
// descendant resolves to the ancestor's entry.
int TRTTIEnabler::indexof(const std::string& name) const {
    std::string n = textexml::MajusculesAscii(name);
    for (size_t k = 0; k < props.size(); ++k)
        if (props[k].first == n) return static_cast<int>(k);
    return -1;
}

std::string TRTTIEnabler::ChildObjectName(int index) const {
    return objs.at(static_cast<size_t>(index)).first;
}

TRTTIEnabler* TRTTIEnabler::ChildEngine(const std::string& name) const {
    for (const auto& [nom, moteur] : objs)
        if (textexml::EgalSansCasseAscii(nom, name)) return moteur.get();
    return nullptr;
}

TPersistent* TRTTIEnabler::ChildObject(const std::string& name) const {
    TRTTIEnabler* e = ChildEngine(name);
    return e ? e->fobj : nullptr;
}

const TPropInfo* TRTTIEnabler::Propriete(const std::string& name) const {
    int k = indexof(name);
    return k < 0 ? nullptr : props[static_cast<size_t>(k)].second;
}

std::string TRTTIEnabler::PropertyValue(const std::string& name) {
    const TPropInfo* p = Propriete(name);
    if (!p || !fobj) return {};
    TValeurPropriete v = p->Lire(*fobj);
    switch (p->Kind) {
    case tkInteger:
    case tkInt64:
    case tkChar:
    case tkWChar:
        return std::to_string(std::get<int64_t>(v));
    case tkEnumeration: {
        int64_t n = std::get<int64_t>(v);
        if (n >= 0 && static_cast<size_t>(n) < p->Identifiants.size())
            return p->Identifiants[static_cast<size_t>(n)];
        // A value without an identifier is written as its number, so that it still shows in the
        // text.
        return std::to_string(n);
    }
    case tkSet: {
        int64_t masque = std::get<int64_t>(v);
        std::string s;
        for (size_t k = 0; k < p->Identifiants.size() && k < 63; ++k)
            if (masque & (int64_t{1} << k)) {
                // Members are joined without brackets: mask 5 over A, B and C gives A,C, which
                // Convertit reads back as 5.
                if (!s.empty()) s += ',';
                s += p->Identifiants[k];
            }
        return s;
    }
    case tkFloat:
        return PointEtViguleTODecimalSeparator(name,
                                               FloatToStr(std::get<double>(v), PiroxSeparateurDecimal()));
    case tkClass:
        return {};
    default:
        return std::get<std::string>(v);
    }
}

void TRTTIEnabler::SetPropertyValue(const std::string& name, std::string value) {
    if (!fobj) return;
    const TPropInfo* p = Propriete(name);
    if (!p || !p->Ecrire || p->Kind == tkClass) return;
    // An empty floating text turns into NAN here, so it takes the branch below and never reaches
    // the clearing code at the end.
    std::string texte = p->Kind == tkFloat ? PointEtViguleTODecimalSeparator(name, value) : std::move(value);
    if (p->Kind == tkFloat && texte == "NAN") {
        p->Ecrire(*fobj, NaNPirox);
        return;
    }
    if (!texte.empty()) {
        TValeurPropriete v;
        // A text that does not convert is dropped without an error and the property keeps its
        // value.
        if (!Convertit(*p, texte, v)) return;
        try {
            p->Ecrire(*fobj, std::move(v));
        } catch (...) {
            // A setter refusing the value leaves the property as it was.
        }
        return;
    }
    // Reached only with an empty text of a non-floating kind. Ordinal kinds get 0, which is the
    // first identifier of an enumeration or the empty set; the others get an empty string.
    i = p->Kind;
    switch (p->Kind) {
    case tkInteger:
    case tkInt64:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
    case tkSet:
        p->Ecrire(*fobj, int64_t{0});
        break;
    default:
        p->Ecrire(*fobj, std::string());
        break;
    }
}

std::string TRTTIEnabler::PointEtViguleTODecimalSeparator(const std::string& Fieldname,
                                                          const std::string& Value) const {
    const TPropInfo* p = Propriete(Fieldname);
    if (!p || p->Kind != tkFloat) return Value;
    if (Value.empty()) return "NAN";
    std::string s = Value;
    char sep = PiroxSeparateurDecimal();
    // Both marks are replaced, so 1.5 and 1,5 give the same text whichever separator is current.
    for (char& c : s)
        if (c == '.' || c == ',') c = sep;
    return s;
}

std::string TRTTIEnabler::DecimalSeparatorToVirgule(const std::string& Fieldname,
                                                    const std::string& Value) const {
    const TPropInfo* p = Propriete(Fieldname);
    if (!p || p->Kind != tkFloat) return Value;
    std::string s = Value;
    char sep = PiroxSeparateurDecimal();
    for (char& c : s)
        if (c == sep) c = ',';
    return s;
}

// Vin is written only when the result is true; the text must be exactly NAN, in upper case.
bool TRTTIEnabler::ConversionDuNan(const std::string& Fieldname, const std::string& Value,
                                   double& Vin) const {
    const TPropInfo* p = Propriete(Fieldname);
    if (!p || p->Kind != tkFloat || Value != "NAN") return false;
    Vin = NaNPirox;
    return true;
}
