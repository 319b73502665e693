#pragma once

// Picks one content at random with a probability that follows its weight.
// Each candidate has an editor-set weight, can be switched off and carries a
// static modifier applied when the settings load; a caller may add dynamic
// modifiers for one draw, addressed to particular contents.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/core/Random.h"

namespace Zembrin::Tessel::Snippets {

enum class ArithmeticalOperation : int32_t {
    Addition = 1,
    Subtract = 2,
    Multiply = 4,
    Divide = 8,
};

class WeightModifier {
public:
    WeightModifier() = default;
    WeightModifier(ArithmeticalOperation operation, float delta)
        : _delta(delta), _operation(operation) {}

    float Delta() const { return _delta; }
    ArithmeticalOperation Operation() const { return _operation; }

    // A zero divisor gives an infinite or undefined weight, not a failure;
    // an operation outside the four is not implemented.
    float ModifyWeight(float old) const;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_delta", self._delta);
        v.Field("_operation", self._operation);
    }

private:
    float _delta = 1.0f;
    ArithmeticalOperation _operation = ArithmeticalOperation::Multiply;
};

template <class TContent>
class IWeightedContent {
public:
    virtual ~IWeightedContent() = default;
    virtual const TContent& Content() const = 0;
    virtual float InitialWeight() const = 0;
};

template <class TContent>
class WeightedContent : public IWeightedContent<TContent> {
public:
    WeightedContent() = default;
    WeightedContent(TContent content, float initialWeight)
        : _content(std::move(content)), _initialWeight(initialWeight) {}

    const TContent& Content() const override { return _content; }
    float InitialWeight() const override { return _initialWeight; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_content", self._content);
        v.Field("_initialWeight", self._initialWeight);
    }

private:
    TContent _content{};
    float _initialWeight = 0.0f;
};

template <class TContent>
class IWeightedElementSettings {
public:
    virtual ~IWeightedElementSettings() = default;
    virtual const IWeightedContent<TContent>& ElementContent() const = 0;
    virtual bool IsActive() const = 0;
    virtual const WeightModifier& Modifier() const = 0;
};

template <class TContent>
class WeightedElementSettings : public IWeightedElementSettings<TContent> {
public:
    WeightedElementSettings() = default;
    WeightedElementSettings(WeightedContent<TContent> elementContent, bool isActive,
                            WeightModifier modifier)
        : _elementContent(std::move(elementContent)), _isActive(isActive), _modifier(modifier) {}

    const IWeightedContent<TContent>& ElementContent() const override { return _elementContent; }
    bool IsActive() const override { return _isActive; }
    const WeightModifier& Modifier() const override { return _modifier; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_elementContent", self._elementContent);
        v.Field("_isActive", self._isActive);
        v.Field("_modifier", self._modifier);
    }

private:
    WeightedContent<TContent> _elementContent;
    bool _isActive = true;
    WeightModifier _modifier;
};

// A dynamic modifier for the contents equal to its key.
template <class TContent>
class WeightedElementModifier {
public:
    WeightedElementModifier() = default;
    WeightedElementModifier(TContent key, WeightModifier modifier)
        : _key(std::move(key)), _modifier(modifier) {}

    const TContent& Key() const { return _key; }
    const WeightModifier& Modifier() const { return _modifier; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_key", self._key);
        v.Field("_modifier", self._modifier);
    }

private:
    TContent _key{};
    WeightModifier _modifier;  // multiplies by 1 unless set
};

template <class TContent>
class IWeightedElement {
public:
    virtual ~IWeightedElement() = default;
    virtual float InitialWeight() const = 0;
    virtual float CurrentWeight() const = 0;
    virtual bool IsActive() const = 0;
    virtual const std::vector<WeightModifier>& StaticModifiers() const = 0;
    virtual const TContent& Content() const = 0;
    virtual float GetCurrentWeightWithModifiers(
        const std::vector<WeightModifier>& dynamicModifiers) const = 0;
};

template <class TContent>
class WeightedElement : public IWeightedElement<TContent> {
public:
    WeightedElement() = default;
    WeightedElement(std::shared_ptr<const IWeightedContent<TContent>> content, float currentWeight)
        : WeightedContent(std::move(content)), _currentWeight(currentWeight) {}

    std::shared_ptr<const IWeightedContent<TContent>> WeightedContent;

    // Null reference without a content.
    float InitialWeight() const override { return RequireContent().InitialWeight(); }
    const TContent& Content() const override { return RequireContent().Content(); }
    float CurrentWeight() const override { return _currentWeight; }
    bool IsActive() const override { return _isActive; }
    const std::vector<WeightModifier>& StaticModifiers() const override { return _staticModifiers; }

    // Takes a copy of the settings' content and weight, its flag and its
    // one modifier.
    void LoadSettings(const IWeightedElementSettings<TContent>& settings) {
        const auto& content = settings.ElementContent();
        WeightedContent = std::make_shared<Snippets::WeightedContent<TContent>>(
            content.Content(), content.InitialWeight());
        _currentWeight = content.InitialWeight();
        _isActive = settings.IsActive();
        SetStaticModifiers({settings.Modifier()});
    }

    // From the initial weight, each modifier in order.
    void SetStaticModifiers(std::vector<WeightModifier> modifiers) {
        _currentWeight = InitialWeight();
        _staticModifiers = std::move(modifiers);
        for (const auto& modifier : _staticModifiers) {
            _currentWeight = modifier.ModifyWeight(_currentWeight);
        }
    }

    // From the current weight, each in order; the element stays as it is.
    float GetCurrentWeightWithModifiers(
        const std::vector<WeightModifier>& dynamicModifiers) const override {
        float weight = _currentWeight;
        for (const auto& modifier : dynamicModifiers) {
            weight = modifier.ModifyWeight(weight);
        }
        return weight;
    }

private:
    const IWeightedContent<TContent>& RequireContent() const {
        if (!WeightedContent) {
            throw Engine::NullReference("The weighted element has no content");
        }
        return *WeightedContent;
    }

    float _currentWeight = 0.0f;
    bool _isActive = true;
    std::vector<WeightModifier> _staticModifiers;
};

template <class TContent>
class IRandomiserSettings {
public:
    virtual ~IRandomiserSettings() = default;
    virtual const std::vector<WeightedElementSettings<TContent>>& ElementsSettings() const = 0;
    virtual std::vector<std::shared_ptr<IWeightedElement<TContent>>> CreateElements() const = 0;
};

// Concrete settings make one element per entry.
template <class TContent>
class RandomiserSettings : public IRandomiserSettings<TContent> {
public:
    RandomiserSettings() = default;
    explicit RandomiserSettings(std::vector<WeightedElementSettings<TContent>> elementsSettings)
        : _elementsSettings(std::move(elementsSettings)) {}

    const std::vector<WeightedElementSettings<TContent>>& ElementsSettings() const override {
        return _elementsSettings;
    }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_elementsSettings", self._elementsSettings);
    }

private:
    std::vector<WeightedElementSettings<TContent>> _elementsSettings;
};

namespace Detail {
std::string NegativePointMessage(float point);
std::string PointBeyondTotalMessage(float remainder, float totalWeight);
}  // namespace Detail

template <class TContent>
class WeightedCollection {
public:
    float TotalWeight() const { return _totalWeight; }
    size_t Count() const { return _elements.size(); }

    void AddElement(TContent content, float weight) {
        _elements.emplace_back(std::move(content), weight);
        // The sum of every weight in order, as a running sum gives it.
        _totalWeight += weight;
    }
    // Empty again, keeping its room: a reused collection draws without allocating.
    void Clear() {
        _elements.clear();
        _totalWeight = 0.0f;
    }

    // Each weight in turn is taken off the point; the first content that
    // brings it to zero or below is the one. A point at the total is the
    // last content with a positive weight, and so is one below it that
    // rounding leaves a hair above zero after every weight.
    const TContent& operator[](float point) const {
        if (point < 0.0f) {
            throw Engine::IndexOutOfRange(Detail::NegativePointMessage(point));
        }
        if (point == _totalWeight) {
            for (auto it = _elements.rbegin(); it != _elements.rend(); ++it) {
                if (it->second > 0.0f) {
                    return it->first;
                }
            }
        }
        float left = point;
        const std::pair<TContent, float>* lastPositive = nullptr;
        for (const auto& element : _elements) {
            left -= element.second;
            if (left <= 0.0f) {
                return element.first;
            }
            if (element.second > 0.0f) {
                lastPositive = &element;
            }
        }
        if (lastPositive && point < _totalWeight) {
            return lastPositive->first;
        }
        throw Engine::IndexOutOfRange(Detail::PointBeyondTotalMessage(left, _totalWeight));
    }

    // A uniform draw from 0 to 1, both ends possible, times the total weight.
    const TContent& GetRandomElement() const {
        return (*this)[Engine::Random::Between(0.0f, 1.0f) * _totalWeight];
    }

private:
    std::vector<std::pair<TContent, float>> _elements;
    float _totalWeight = 0.0f;
};

template <class TContent>
class Randomiser {
public:
    void LoadSettings(const IRandomiserSettings<TContent>& settings) {
        _elements.clear();
        for (auto& element : settings.CreateElements()) {
            _elements.push_back(std::move(element));
        }
    }

    const std::vector<std::shared_ptr<IWeightedElement<TContent>>>& Elements() const {
        return _elements;
    }

    // Every active element's content with its current weight, in order.
    WeightedCollection<TContent> GetCollection() const {
        WeightedCollection<TContent> collection;
        Fill(collection);
        return collection;
    }
    // The same, each weight with the dynamic modifiers keyed to its content,
    // in list order.
    WeightedCollection<TContent> GetCollectionWithModifiers(
        const std::vector<WeightedElementModifier<TContent>>& dynamicModifiers) const {
        WeightedCollection<TContent> collection;
        Fill(collection, &dynamicModifiers);
        return collection;
    }

    // Draws through a collection kept for the purpose, so that a draw of
    // contents that copy without allocating (assets, numbers) allocates
    // nothing once the collection has room.
    TContent GetRandomContent() {
        Fill(_drawing);
        return _drawing.GetRandomElement();
    }
    TContent GetRandomContentWithModifiers(
        const std::vector<WeightedElementModifier<TContent>>& dynamicModifiers) {
        Fill(_drawing, &dynamicModifiers);
        return _drawing.GetRandomElement();
    }

private:
    void Fill(
        WeightedCollection<TContent>& collection,
        const std::vector<WeightedElementModifier<TContent>>* dynamicModifiers = nullptr) const {
        collection.Clear();
        for (const auto& element : _elements) {
            if (!element->IsActive()) {
                continue;
            }
            // What GetCurrentWeightWithModifiers gives for the matching
            // modifiers, without gathering them into a list first.
            float weight = element->CurrentWeight();
            if (dynamicModifiers) {
                for (const auto& modifier : *dynamicModifiers) {
                    if (modifier.Key() == element->Content()) {
                        weight = modifier.Modifier().ModifyWeight(weight);
                    }
                }
            }
            collection.AddElement(element->Content(), weight);
        }
    }

    std::vector<std::shared_ptr<IWeightedElement<TContent>>> _elements;
    WeightedCollection<TContent> _drawing;
};

}  // namespace Zembrin::Tessel::Snippets
