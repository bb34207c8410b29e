// Builders of the published property tables of the document's classes, from a getter and a setter
// given as lambdas (the accessors may live in a base class).
#pragma once

#include "core/base/xml/persistent.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

// Each builder fills a TPropInfo and wraps the typed lambdas in closures that take a TPersistent,
// so one table can mix properties of different types. The static_cast to C is unchecked: a table
// may only be applied to objects that really are a C.
template <class C> struct TPropDoc {
    static TPropInfo Texte(std::string nom, std::function<std::string(C&)> lire,
                           std::function<void(C&, const std::string&)> ecrire, bool xmlBrut = false) {
        TPropInfo p = Base(std::move(nom), tkWString, "WideString");
        p.XMLBrut = xmlBrut;
        p.Lire = [lire](TPersistent& o) { return TValeurPropriete(lire(static_cast<C&>(o))); };
        p.Ecrire = [ecrire](TPersistent& o, const TValeurPropriete& v) {
            // std::get throws when the value holds another type, so the caller must pass a string
            // here, the same type that Lire returns.
            ecrire(static_cast<C&>(o), std::get<std::string>(v));
        };
        return p;
    }
    static TPropInfo Entier(std::string nom, std::function<int64_t(C&)> lire, std::function<void(C&, int64_t)> ecrire,
                            std::string nomType = "Integer", int64_t mini = std::numeric_limits<int32_t>::min(),
                            int64_t maxi = std::numeric_limits<int32_t>::max()) {
        TPropInfo p = Base(std::move(nom), tkInteger, std::move(nomType));
        // The bounds are only recorded in the entry; the Ecrire closure hands the value on without
        // comparing it to them.
        p.Min = mini;
        p.Max = maxi;
        p.Lire = [lire](TPersistent& o) { return TValeurPropriete(lire(static_cast<C&>(o))); };
        p.Ecrire = [ecrire](TPersistent& o, const TValeurPropriete& v) {
            ecrire(static_cast<C&>(o), std::get<int64_t>(v));
        };
        return p;
    }
    static TPropInfo Reel(std::string nom, std::function<double(C&)> lire, std::function<void(C&, double)> ecrire) {
        TPropInfo p = Base(std::move(nom), tkFloat, "Double");
        p.Lire = [lire](TPersistent& o) { return TValeurPropriete(lire(static_cast<C&>(o))); };
        p.Ecrire = [ecrire](TPersistent& o, const TValeurPropriete& v) {
            ecrire(static_cast<C&>(o), std::get<double>(v));
        };
        return p;
    }
    static TPropInfo Booleen(std::string nom, std::function<bool(C&)> lire, std::function<void(C&, bool)> ecrire) {
        TPropInfo p = Base(std::move(nom), tkEnumeration, "Boolean");
        p.Identifiants = {"False", "True"};
        p.Min = 0;
        p.Max = 1;
        // A boolean travels as int64_t 0 or 1, which is also the position of its word in
        // Identifiants. Ecrire takes every nonzero value as true.
        p.Lire = [lire](TPersistent& o) { return TValeurPropriete(int64_t{lire(static_cast<C&>(o)) ? 1 : 0}); };
        p.Ecrire = [ecrire](TPersistent& o, const TValeurPropriete& v) {
            ecrire(static_cast<C&>(o), std::get<int64_t>(v) != 0);
        };
        return p;
    }

private:
    // Sets what the builders have in common; the remaining fields keep the defaults of TPropInfo
    // unless the builder fills them.
    static TPropInfo Base(std::string nom, TTypeKind kind, std::string nomType) {
        TPropInfo p;
        p.Nom = std::move(nom);
        p.Kind = kind;
        p.NomType = std::move(nomType);
        return p;
    }
};
