// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/atspi/atspi_tree.h"

#include <atspi/atspi.h>
#include <gio/gio.h>

namespace mevro::atspi {
namespace {

// Each call to a browser may take this long; the bus gets longer when it starts.
constexpr int kCallTimeoutMs = 1000;
constexpr int kStartupTimeoutMs = 4000;

AtspiAccessible* accessible(void* p) { return static_cast<AtspiAccessible*>(p); }

// Takes a GLib string: a std::string of it (empty for null), the string freed.
std::string take(gchar* text) {
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

}  // namespace

bool enableSessionAccessibility() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    g_clear_error(&error);
    return false;
  }
  GVariant* reply =
      g_dbus_connection_call_sync(bus, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                                  g_variant_new("(ssv)", "org.a11y.Status", "IsEnabled", g_variant_new_boolean(TRUE)),
                                  nullptr, G_DBUS_CALL_FLAGS_NONE, kStartupTimeoutMs, nullptr, &error);
  const bool ok = reply != nullptr;
  if (reply) g_variant_unref(reply);
  g_clear_error(&error);
  g_object_unref(bus);
  return ok;
}

AtspiTree::AtspiTree() = default;

AtspiTree::~AtspiTree() { reset(); }

bool AtspiTree::open() {
  reset();
  timedOut_ = false;
  if (!enableSessionAccessibility()) return false;
  if (!connected_) {
    // libatspi keeps one process-wide connection in GLib's default context, which the
    // window's event loop runs: the tree is asked on the window's thread only.
    if (atspi_init() > 1) return false;
    atspi_set_timeout(kCallTimeoutMs, kStartupTimeoutMs);
    connected_ = true;
  }
  return true;
}

void AtspiTree::reset() {
  for (void* node : nodes_) g_object_unref(accessible(node));
  nodes_.clear();
  numbers_.clear();
}

void* AtspiTree::at(AccessibleNode node) const {
  if (timedOut_ || node == 0 || node > nodes_.size()) return nullptr;
  return nodes_[node - 1];
}

AccessibleNode AtspiTree::keep(void* p) {
  if (!p) return 0;
  // libatspi hands out one object per remote node: the same node keeps its number, so
  // that a "Null" step finds its previous node among the parent's children.
  if (const auto it = numbers_.find(p); it != numbers_.end()) {
    g_object_unref(accessible(p));
    return it->second;
  }
  nodes_.push_back(p);
  const auto number = static_cast<AccessibleNode>(nodes_.size());
  numbers_.emplace(p, number);
  return number;
}

namespace {

// Runs one call; a timed-out call ends the scan (the application does not answer), so a
// hung browser holds the window for one timeout at most.
template <typename Call>
auto guarded(bool& timedOut, Call call) {
  GError* error = nullptr;
  auto result = call(&error);
  if (error) {
    // libdbus reports an application that did not answer in time as "no reply".
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) || g_strrstr(error->message, "imeout") ||
        g_strrstr(error->message, "reply") || g_strrstr(error->message, "NoReply"))
      timedOut = true;
    g_error_free(error);
  }
  return result;
}

}  // namespace

std::vector<AccessibleNode> AtspiTree::applications() {
  std::vector<AccessibleNode> out;
  if (!connected_ || timedOut_) return out;
  AtspiAccessible* desktop = atspi_get_desktop(0);
  if (!desktop) return out;
  const int count = guarded(timedOut_, [&](GError** e) { return atspi_accessible_get_child_count(desktop, e); });
  for (int i = 0; i < count && !timedOut_; ++i) {
    AtspiAccessible* app =
        guarded(timedOut_, [&](GError** e) { return atspi_accessible_get_child_at_index(desktop, i, e); });
    if (!app) continue;
    out.push_back(keep(app));
  }
  g_object_unref(desktop);
  return out;
}

int AtspiTree::processId(AccessibleNode node) {
  AtspiAccessible* a = accessible(at(node));
  if (!a) return 0;
  const guint pid = guarded(timedOut_, [&](GError** e) { return atspi_accessible_get_process_id(a, e); });
  return pid <= 0x7fffffffU ? static_cast<int>(pid) : 0;
}

std::vector<AccessibleNode> AtspiTree::children(AccessibleNode node) {
  std::vector<AccessibleNode> out;
  AtspiAccessible* a = accessible(at(node));
  if (!a) return out;
  const int count = guarded(timedOut_, [&](GError** e) { return atspi_accessible_get_child_count(a, e); });
  for (int i = 0; i < count && !timedOut_; ++i) {
    AtspiAccessible* child =
        guarded(timedOut_, [&](GError** e) { return atspi_accessible_get_child_at_index(a, i, e); });
    // A child that vanished meanwhile keeps its place as no node, so positions hold.
    out.push_back(keep(child));
  }
  return out;
}

std::string AtspiTree::roleName(AccessibleNode node) {
  AtspiAccessible* a = accessible(at(node));
  if (!a) return {};
  return take(guarded(timedOut_, [&](GError** e) { return atspi_accessible_get_role_name(a, e); }));
}

std::string AtspiTree::name(AccessibleNode node) {
  AtspiAccessible* a = accessible(at(node));
  if (!a) return {};
  return take(guarded(timedOut_, [&](GError** e) { return atspi_accessible_get_name(a, e); }));
}

namespace {

bool hasState(AtspiAccessible* a, AtspiStateType state) {
  if (!a) return false;
  AtspiStateSet* states = atspi_accessible_get_state_set(a);
  if (!states) return false;
  const bool on = atspi_state_set_contains(states, state);
  g_object_unref(states);
  return on;
}

}  // namespace

bool AtspiTree::showing(AccessibleNode node) { return hasState(accessible(at(node)), ATSPI_STATE_SHOWING); }

bool AtspiTree::active(AccessibleNode node) { return hasState(accessible(at(node)), ATSPI_STATE_ACTIVE); }

std::string AtspiTree::documentAddress(AccessibleNode node) {
  AtspiAccessible* a = accessible(at(node));
  if (!a) return {};
  AtspiDocument* document = atspi_accessible_get_document_iface(a);
  if (!document) return {};
  std::string address;
  // Firefox names the attribute DocURL, Chromium URI.
  for (const char* attribute : {"DocURL", "URI"}) {
    address = take(guarded(timedOut_, [&](GError** e) {
      return atspi_document_get_document_attribute_value(document, const_cast<gchar*>(attribute), e);
    }));
    if (!address.empty() || timedOut_) break;
  }
  g_object_unref(document);
  return address;
}

std::string AtspiTree::text(AccessibleNode node) {
  AtspiAccessible* a = accessible(at(node));
  if (!a) return {};
  AtspiText* text = atspi_accessible_get_text_iface(a);
  if (!text) return {};
  const int length = guarded(timedOut_, [&](GError** e) { return atspi_text_get_character_count(text, e); });
  std::string out;
  if (length > 0) out = take(guarded(timedOut_, [&](GError** e) { return atspi_text_get_text(text, 0, length, e); }));
  g_object_unref(text);
  return out;
}

std::optional<ScreenRect> AtspiTree::extents(AccessibleNode node) {
  AtspiAccessible* a = accessible(at(node));
  if (!a) return std::nullopt;
  AtspiComponent* component = atspi_accessible_get_component_iface(a);
  if (!component) return std::nullopt;
  AtspiRect* rect = guarded(
      timedOut_, [&](GError** e) { return atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, e); });
  g_object_unref(component);
  if (!rect) return std::nullopt;
  const ScreenRect out{rect->x, rect->y, rect->x + rect->width, rect->y + rect->height};
  g_free(rect);
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace mevro::atspi
