# zovi_chips: board support chips (src/chips/).
