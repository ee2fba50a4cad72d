import SwiftUI

/// A button in the system's velin style, with a destructive role and a
/// disabled state.
public struct VelinButton<Label: View>: View {
    private let role: ButtonRole?
    private let action: () -> Void
    private let label: Label

    @State private var presses = 0

    public init(role: ButtonRole? = nil, action: @escaping () -> Void, @ViewBuilder label: () -> Label) {
        self.role = role
        self.action = action
        self.label = label()
    }

    public var body: some View {
        Button(role: role) {
            presses += 1
            action()
        } label: {
            label
        }
        .buttonStyle(VelinButtonStyle())
        .velinHaptic(.impact, trigger: presses)
    }
}

public extension VelinButton where Label == Text {
    init(_ title: LocalizedStringKey, role: ButtonRole? = nil, action: @escaping () -> Void) {
        self.init(role: role, action: action) { Text(title) }
    }
}
