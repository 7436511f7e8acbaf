-- The fixture theme's script: counts its calls in globals the tests read.
loadedCalls = 0
beforeCalls = 0
titleClicks = 0
lastSender = nil

function onBefore(sender)
  beforeCalls = beforeCalls + 1
end

function onThemeLoaded(sender)
  loadedCalls = loadedCalls + 1
end

function onTitleClick(sender)
  titleClicks = titleClicks + 1
  lastSender = sender and sender.name or "none"
  Title.text = "Clicked " .. titleClicks
end
