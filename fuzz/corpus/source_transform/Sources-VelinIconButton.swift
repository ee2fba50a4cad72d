import SwiftUI

/// A symbol-only velin button. The accessibility label is required, since
/// the symbol alone says nothing to VoiceOver.
public struct VelinIconButton: View {
    private let systemImage: String
    private let accessibilityLabel: LocalizedStringKey
    private let role: ButtonRole?
    private let action: () -> Void

    public init(_ systemImage: String, accessibilityLabel: LocalizedStringKey, role: ButtonRole? = nil,
                action: @escaping () -> Void) {
        self.systemImage = systemImage
        self.accessibilityLabel = accessibilityLabel
        self.role = role
        self.action = action
    }

    public var body: some View {
        VelinButton(role: role, action: action) {
            Image(systemName: systemImage)
                .imageScale(.large)
                .frame(minWidth: 44, minHeight: 44)
                .contentShape(Rectangle())
        }
        .accessibilityLabel(Text(accessibilityLabel))
    }
}
