-- made on Windows
helloCalls = 0
function hello()
  helloCalls = helloCalls + 1
end
