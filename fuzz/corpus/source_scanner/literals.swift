let a = """
  multi "line" \(x)
  """
let b = #"raw "quoted" \#(y)"#
/* outer /* inner */ still */ let c = "esc\"aped" // trailing
public struct Veliné {}
private class Hidden {}
func velinThing() {}
