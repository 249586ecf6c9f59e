namespace mevro::gui {}
