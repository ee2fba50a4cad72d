import SwiftUI

/// The look of a velin button: padded, rounded, and dimmed while pressed.
struct VelinButtonStyle: ButtonStyle {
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
