// Serializable objects: the explicit property tables that take the place of published properties,
// and the class registry by which saved collection items are recreated from their class name.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// Kinds of properties, in the order of the class library's type kinds.
enum TTypeKind : uint8_t {
    tkUnknown,
    tkInteger,
    tkChar,
    tkEnumeration,
    tkFloat,
    tkString,
    tkSet,
    tkClass,
    tkMethod,
    tkWChar,
    tkLString,
    tkWString,
    tkVariant,
    tkArray,
    tkRecord,
    tkInterface,
    tkInt64,
    tkDynArray,
    tkUString,
};

using TTypeKinds = uint32_t;
constexpr TTypeKinds TypeKindBit(TTypeKind k) {
    return TTypeKinds{1} << k;
}
// Every kind but the native Unicode string: properties of that kind are neither written nor read.
inline constexpr TTypeKinds tkProprietesParDefaut =
    ((TTypeKinds{1} << (tkDynArray + 1)) - 1) & ~TypeKindBit(tkUnknown);

class TPersistent;
class TClasseInfo;

// Value of a property as the serializer handles it: ordinal kinds (integers, characters,
// enumerations, sets as a bit mask) as int64_t, floating values as double, texts (and variants) as
// UTF-8, class properties as the object they hold.
using TValeurPropriete = std::variant<int64_t, double, std::string, TPersistent*>;

// One published property: name, kind, type name and accessors.
struct TPropInfo {
    std::string Nom;
    TTypeKind Kind = tkUnknown;
    std::string NomType;
    // Identifiers of an enumeration's values or of a set's members, in order.
    std::vector<std::string> Identifiants;
    // Range accepted for the ordinal kinds.
    int64_t Min = std::numeric_limits<int64_t>::min();
    int64_t Max = std::numeric_limits<int64_t>::max();
    // A text property whose value is itself object XML (a manager's list): written and read as is.
    bool XMLBrut = false;
    std::function<TValeurPropriete(TPersistent&)> Lire;
    std::function<void(TPersistent&, TValeurPropriete&&)> Ecrire; // empty: read-only
};

// Class description: name, parent, own properties, virtual constructor.
class TClasseInfo {
public:
    using TFabrique = std::unique_ptr<TPersistent> (*)();

    TClasseInfo(std::string nom, const TClasseInfo* parent, TFabrique fabrique,
                std::vector<TPropInfo> propres);
    TClasseInfo(const TClasseInfo&) = delete;
    TClasseInfo& operator=(const TClasseInfo&) = delete;

    const std::string& Nom() const { return nom_; }
    const TClasseInfo* Parent() const { return parent_; }
    // Properties in declaration order, the ancestors' first.
    const std::vector<const TPropInfo*>& Proprietes() const { return toutes_; }
    bool DeriveDe(const TClasseInfo& ancetre) const;
    bool Instanciable() const { return fabrique_ != nullptr; }
    std::unique_ptr<TPersistent> Creer() const;

private:
    std::string nom_;
    const TClasseInfo* parent_;
    TFabrique fabrique_;
    std::vector<TPropInfo> propres_;
    std::vector<const TPropInfo*> toutes_;
};

// Root of every serializable object.
class TPersistent {
public:
    TPersistent() = default;
    TPersistent(const TPersistent&) = default;
    TPersistent& operator=(const TPersistent&) = default;
    virtual ~TPersistent() = default;

    static const TClasseInfo& StaticClassInfo();
    virtual const TClasseInfo& ClassInfo() const { return StaticClassInfo(); }
    const std::string& ClassName() const { return ClassInfo().Nom(); }
};

// Declares the class description of a serializable class (defined in its .cpp with
// PIROX_DEFINIT_CLASSE or by hand).
#define PIROX_CLASSE_PERSISTANTE                                                                             \
public:                                                                                                      \
    static const TClasseInfo& StaticClassInfo();                                                             \
    const TClasseInfo& ClassInfo() const override {                                                          \
        return StaticClassInfo();                                                                            \
    }

// Class registry: collection items are recreated from the class name written in their TYPE attribute.
void RegisterClass(const TClasseInfo& classe);
const TClasseInfo* GetClass(const std::string& nom);

// Registers a class when its unit starts: static TEnregistreClasse r(TMaClasse::StaticClassInfo());
struct TEnregistreClasse {
    explicit TEnregistreClasse(const TClasseInfo& classe) { RegisterClass(classe); }
};

template <class C> std::unique_ptr<TPersistent> FabriqueDe() {
    return std::make_unique<C>();
}

namespace xml_detail {
template <class T> struct EstUniquePtr : std::false_type {};
template <class T, class D> struct EstUniquePtr<std::unique_ptr<T, D>> : std::true_type {};
// Fields holding an object (by value, by pointer or owned): class properties, read-only.
template <class T>
inline constexpr bool EstObjet =
    std::is_pointer_v<T> || EstUniquePtr<T>::value || std::is_base_of_v<TPersistent, T>;

template <class T> TValeurPropriete VersValeur(const T& v) {
    using U = std::decay_t<T>;
    if constexpr (std::is_same_v<U, bool>) {
        return int64_t{v ? 1 : 0};
    } else if constexpr (std::is_enum_v<U>) {
        return static_cast<int64_t>(v);
    } else if constexpr (std::is_integral_v<U>) {
        return static_cast<int64_t>(v);
    } else if constexpr (std::is_floating_point_v<U>) {
        return static_cast<double>(v);
    } else if constexpr (std::is_convertible_v<U, std::string>) {
        return std::string(v);
    } else if constexpr (std::is_pointer_v<U>) {
        return static_cast<TPersistent*>(v);
    } else if constexpr (EstUniquePtr<U>::value) {
        return static_cast<TPersistent*>(v.get());
    } else {
        static_assert(std::is_base_of_v<TPersistent, U>, "kind of property not handled");
        return static_cast<TPersistent*>(const_cast<U*>(&v));
    }
}

template <class T> T DepuisValeur(TValeurPropriete& v) {
    if constexpr (std::is_same_v<T, bool>) {
        return std::get<int64_t>(v) != 0;
    } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
        return static_cast<T>(std::get<int64_t>(v));
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(std::get<double>(v));
    } else {
        return T(std::move(std::get<std::string>(v)));
    }
}

template <class T> constexpr void BornesOrdinales(TPropInfo& p) {
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        p.Min = static_cast<int64_t>(std::numeric_limits<T>::min());
        if constexpr (sizeof(T) >= sizeof(int64_t) && std::is_unsigned_v<T>)
            p.Max = std::numeric_limits<int64_t>::max();
        else
            p.Max = static_cast<int64_t>(std::numeric_limits<T>::max());
    }
}
} // namespace xml_detail

// Builders of the property table of class C, from a field or from a getter and a setter.
template <class C> struct TProp {
    template <class T>
    static TPropInfo Champ(std::string nom, TTypeKind kind, std::string nomType, T C::*champ,
                           std::vector<std::string> ids = {}) {
        TPropInfo p = Base(std::move(nom), kind, std::move(nomType), std::move(ids));
        xml_detail::BornesOrdinales<T>(p);
        p.Lire = [champ](TPersistent& o) { return xml_detail::VersValeur(static_cast<C&>(o).*champ); };
        if constexpr (!xml_detail::EstObjet<T>)
            p.Ecrire = [champ](TPersistent& o, TValeurPropriete&& v) {
                static_cast<C&>(o).*champ = xml_detail::DepuisValeur<T>(v);
            };
        return p;
    }

    template <class G, class S>
    static TPropInfo Acces(std::string nom, TTypeKind kind, std::string nomType, G (C::*lire)() const,
                           void (C::*ecrire)(S), std::vector<std::string> ids = {}) {
        using T = std::decay_t<G>;
        TPropInfo p = Base(std::move(nom), kind, std::move(nomType), std::move(ids));
        xml_detail::BornesOrdinales<T>(p);
        p.Lire = [lire](TPersistent& o) { return xml_detail::VersValeur((static_cast<C&>(o).*lire)()); };
        if (ecrire)
            p.Ecrire = [ecrire](TPersistent& o, TValeurPropriete&& v) {
                (static_cast<C&>(o).*ecrire)(xml_detail::DepuisValeur<std::decay_t<S>>(v));
            };
        return p;
    }

    // Class property read through a getter (the engines fill the object in place).
    template <class G> static TPropInfo Objet(std::string nom, std::string nomType, G (C::*lire)() const) {
        TPropInfo p = Base(std::move(nom), tkClass, std::move(nomType), {});
        p.Lire = [lire](TPersistent& o) { return xml_detail::VersValeur((static_cast<C&>(o).*lire)()); };
        return p;
    }

    // Shorthands for the usual kinds.
    template <class T> static TPropInfo Entier(std::string nom, T C::*champ) {
        return Champ(std::move(nom), tkInteger, "Integer", champ);
    }
    template <class T> static TPropInfo Int64(std::string nom, T C::*champ) {
        return Champ(std::move(nom), tkInt64, "Int64", champ);
    }
    template <class T> static TPropInfo Reel(std::string nom, T C::*champ) {
        return Champ(std::move(nom), tkFloat, "Double", champ);
    }
    static TPropInfo Booleen(std::string nom, bool C::*champ) {
        return Champ(std::move(nom), tkEnumeration, "Boolean", champ, {"False", "True"});
    }
    template <class T> static TPropInfo ChaineLarge(std::string nom, T C::*champ) {
        return Champ(std::move(nom), tkWString, "WideString", champ);
    }
    template <class T> static TPropInfo Objet(std::string nom, std::string nomType, T C::*champ) {
        return Champ(std::move(nom), tkClass, std::move(nomType), champ);
    }

private:
    static TPropInfo Base(std::string nom, TTypeKind kind, std::string nomType,
                          std::vector<std::string> ids) {
        TPropInfo p;
        p.Nom = std::move(nom);
        p.Kind = kind;
        p.NomType = std::move(nomType);
        p.Identifiants = std::move(ids);
        if (kind == tkEnumeration) {
            p.Min = 0;
            p.Max = static_cast<int64_t>(p.Identifiants.size()) - 1;
        } else if (kind == tkSet) {
            p.Min = 0;
            p.Max = p.Identifiants.size() >= 63 ? std::numeric_limits<int64_t>::max()
                                                : (int64_t{1} << p.Identifiants.size()) - 1;
        }
        return p;
    }
};
