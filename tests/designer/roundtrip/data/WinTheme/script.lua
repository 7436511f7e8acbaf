-- 窗口主题的脚本 (code page)
function onStart(sender)
  started = true
end
