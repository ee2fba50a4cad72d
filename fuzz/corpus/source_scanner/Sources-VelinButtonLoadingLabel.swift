import SwiftUI

/// The label of a button that may be loading: the label keeps its place, so
/// the button does not change size, and a progress indicator covers it.
struct VelinButtonLoadingLabel<Label: View>: View {
    let isLoading: Bool
    @ViewBuilder let label: () -> Label

    var body: some View {
        label()
            .opacity(isLoading ? 0 : 1)
            .overlay {
                if isLoading {
                    ProgressView()
                        .controlSize(.small)
                        .tint(.white)
                }
            }
            .accessibilityValue(isLoading ? Text("Loading") : Text(""))
    }
}
