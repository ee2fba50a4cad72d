import SwiftUI

/// A button in the system's velin style, with a destructive role, a loading
/// state and a disabled state.
public struct VelinButton<Label: View>: View {
    private let role: ButtonRole?
    private let isLoading: Bool
    private let action: () -> Void
    private let label: Label

    @State private var presses = 0

    public init(role: ButtonRole? = nil, isLoading: Bool = false, action: @escaping () -> Void,
                @ViewBuilder label: () -> Label) {
        self.role = role
        self.isLoading = isLoading
        self.action = action
        self.label = label()
    }

    public var body: some View {
        Button(role: role) {
            presses += 1
            action()
        } label: {
            VelinButtonLoadingLabel(isLoading: isLoading) { label }
        }
        .buttonStyle(Style())
        .disabled(isLoading)
        .velinHaptic(.impact, trigger: presses)
    }

    /// Padded, rounded, and dimmed while pressed; the press animation stops
    /// under Reduce Motion.
    private struct Style: ButtonStyle {
        @Environment(\.velinSpacing) private var spacing
        @Environment(\.velinRadii) private var radii
        @VelinAccessibility private var accessibility

        func makeBody(configuration: Configuration) -> some View {
            configuration.label
                .font(.body.weight(.semibold))
                .padding(.horizontal, spacing.md)
                .padding(.vertical, spacing.sm)
                .frame(minHeight: 44)
                .background(.tint.opacity(configuration.isPressed ? 0.7 : 1),
                            in: RoundedRectangle(cornerRadius: radii.medium, style: .continuous))
                .foregroundStyle(.white)
                .scaleEffect(configuration.isPressed && !accessibility.reduceMotion ? 0.97 : 1)
                .animation(accessibility.reduceMotion ? nil : .snappy, value: configuration.isPressed)
        }
    }
}

public extension VelinButton where Label == Text {
    init(_ title: LocalizedStringKey, role: ButtonRole? = nil, isLoading: Bool = false,
         action: @escaping () -> Void) {
        self.init(role: role, isLoading: isLoading, action: action) { Text(title) }
    }
}
