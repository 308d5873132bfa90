-- Small building blocks of scripted popups, on the engine's ui library alone.
local widgets = {}

widgets.colours = {
  gold = {255, 204, 0, 255},
  white = {255, 255, 255, 255},
}

-- A text at xy in the font, coloured when a colour is given.
function widgets.label(xy, font, text, colour)
  local label = ui.make_text(xy, font, text)
  if colour then
    ui.set_text_style(label, {colour = colour})
  end
  return label
end

-- A shared-sheet button with its caption on top; the callback runs when it is pressed.
function widgets.button(name, xy, sprite, caption, callback)
  local children = {}
  if caption then
    children[1] = ui.make_text({0, 0}, "oetztype_24", caption)
  end
  return ui.make_button(name, xy, "newshared", sprite, callback, children)
end

return widgets
