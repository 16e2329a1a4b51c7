#pragma once
// Named messages: a call, by name, of every component of one object that handles that name.
// Names are interned into small dense ids once, so a delivery is an array look-up per component.

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/math_types.hpp"
#include "platform/object_ref.hpp"

namespace nw {

class MessageId {
  public:
    MessageId() = default;
    explicit MessageId(std::string_view name);
    std::uint16_t id() const { return id_; }
    std::string_view name() const;
    friend bool operator==(MessageId, MessageId) = default;

    static std::size_t count();

  private:
    std::uint16_t id_ = 0;  // 0 is no message
};

struct MessageArg {
    enum class Kind : std::uint8_t { None, Float, Vec2, Object };
    Kind kind = Kind::None;
    float f = 0;
    Vec2 v{0};
    ObjectRef o;

    static MessageArg none() { return {}; }
    static MessageArg of(float x) { return {Kind::Float, x, {}, {}}; }
    static MessageArg of(Vec2 x) { return {Kind::Vec2, 0, x, {}}; }
    static MessageArg of(ObjectRef x) { return {Kind::Object, 0, {}, x}; }
};

using MessageHandler = void (*)(void* component, const MessageArg& arg);

class PoolBase;
// A handler that works on its component's pool entry (the dense arrays beside the pool) rather
// than on the component itself: a delivery to it then reads nothing of the component, which a
// sender walking many objects would otherwise fetch for every one of them.
using MessageSlotHandler = void (*)(PoolBase& pool, std::uint32_t slot, const MessageArg& arg);

namespace detail {

template <auto Method>
struct MessageTrampoline;

// A handler without a parameter accepts a message with or without an argument; a handler with a
// parameter only runs when the argument has its type (a mismatch is the sender's bug and is
// dropped).
template <class T, void (T::*Method)()>
struct MessageTrampoline<Method> {
    static void call(void* c, const MessageArg&) { (static_cast<T*>(c)->*Method)(); }
};
template <class T, void (T::*Method)(float)>
struct MessageTrampoline<Method> {
    static void call(void* c, const MessageArg& a) {
        if (a.kind == MessageArg::Kind::Float) (static_cast<T*>(c)->*Method)(a.f);
    }
};
template <class T, void (T::*Method)(Vec2)>
struct MessageTrampoline<Method> {
    static void call(void* c, const MessageArg& a) {
        if (a.kind == MessageArg::Kind::Vec2) (static_cast<T*>(c)->*Method)(a.v);
    }
};
template <class T, void (T::*Method)(ObjectRef)>
struct MessageTrampoline<Method> {
    static void call(void* c, const MessageArg& a) {
        if (a.kind == MessageArg::Kind::Object) (static_cast<T*>(c)->*Method)(a.o);
    }
};

}  // namespace detail

// The handlers of one component type. A component declares them in
//   static void registerMessages(MessageTable<T>& t) { t.template on<&T::ActiveNeiron>(kActive); }
class MessageTableBase {
  public:
    MessageHandler find(MessageId m) const {
        return m.id() < handlers_.size() ? handlers_[m.id()].component : nullptr;
    }
    // The same handler in the form that takes the pool and slot, when the type gave one.
    MessageSlotHandler findSlot(MessageId m) const {
        return m.id() < handlers_.size() ? handlers_[m.id()].slot : nullptr;
    }
    struct Handlers {
        MessageHandler component = nullptr;
        MessageSlotHandler slot = nullptr;
    };
    // Both forms at once, for a delivery that prefers the second: one look-up instead of two.
    Handlers handlers(MessageId m) const {
        return m.id() < handlers_.size() ? handlers_[m.id()] : Handlers{};
    }

  protected:
    void set(MessageId m, MessageHandler h, MessageSlotHandler slot = nullptr) {
        if (handlers_.size() <= m.id()) handlers_.resize(m.id() + 1u);
        handlers_[m.id()] = {h, slot};
    }

  private:
    std::vector<Handlers> handlers_;
};

template <class T>
class MessageTable : public MessageTableBase {
  public:
    template <auto Method>
    void on(MessageId m) {
        set(m, &detail::MessageTrampoline<Method>::call);
    }
    template <auto Method>
    void on(std::string_view name) {
        on<Method>(MessageId(name));
    }
    // `Method` on the component, and `AtSlot` doing exactly the same on its pool entry: the
    // world delivers through the second, a caller holding the component may use the first.
    template <auto Method, MessageSlotHandler AtSlot>
    void on(MessageId m) {
        set(m, &detail::MessageTrampoline<Method>::call, AtSlot);
    }
};

}  // namespace nw
