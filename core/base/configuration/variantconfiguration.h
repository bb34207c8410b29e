// Value of a configuration key: empty, Boolean, integer, real or text, as the configuration files
// hold it (the serializer writes it in its text form and reads it back as text).
#pragma once

#include <cstdint>
#include <string>
#include <variant>

class TVariantConfig {
public:
    TVariantConfig() = default;
    TVariantConfig(bool b) : v_(b) {}
    TVariantConfig(int v) : v_(int64_t{v}) {}
    TVariantConfig(int64_t v) : v_(v) {}
    TVariantConfig(double v) : v_(v) {}
    TVariantConfig(std::string v) : v_(std::move(v)) {}
    TVariantConfig(const char* v) : v_(std::string(v ? v : "")) {}

    bool EstVide() const;
    bool EstBooleen() const { return std::holds_alternative<bool>(v_); }
    bool EstEntier() const { return std::holds_alternative<int64_t>(v_); }
    bool EstReel() const { return std::holds_alternative<double>(v_); }
    bool EstTexte() const { return std::holds_alternative<std::string>(v_); }

    // Text form: empty for an empty value, "True"/"False", decimal integers, reals with the user's
    // decimal separator.
    std::string Texte() const;
    // An empty text gives an empty value.
    static TVariantConfig DepuisTexte(const std::string& texte);

    // Conversions of the configuration's reading rule; a value that does not convert raises
    // EConvertError with a French message.
    int32_t EnEntier() const;
    bool EnBooleen() const;
    double EnReel() const;

    bool operator==(const TVariantConfig& o) const { return v_ == o.v_; }

private:
    std::variant<std::monostate, bool, int64_t, double, std::string> v_;
};
