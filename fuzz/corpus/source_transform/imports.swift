@_exported import VelinFoundation
  import SwiftUI  
import Foundation
import	VelinCore
@_exported  import Other
let x = 1