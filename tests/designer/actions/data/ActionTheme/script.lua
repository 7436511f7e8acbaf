-- The action editor's test theme: one function a script command calls.
function markClicked(sender)
  text1.text = "clicked by " .. (sender and sender.name or "none")
end
